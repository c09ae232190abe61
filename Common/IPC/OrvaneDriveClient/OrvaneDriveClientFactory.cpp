#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"

std::shared_ptr<OrvaneDriveClient> OrvaneDriveClientFactory::clientWithTransportConfiguration(
    const DKIPCTransportConfiguration& configuration)
{
    auto queue = DispatchQueue::createSerial(kCallbacksQueueLabel);
    auto transport = DKIPCTransportZMQ::create(queue, configuration, DKIPCTransportJSONRPCRequest::requestClass(),
                                               DKIPCTransportGenericNotification::notificationClass());
    return OrvaneDriveClient::clientWithTransport(std::move(transport), std::move(queue));
}

/*
 * Wires one serial queue into both the ZeroMQ transport and the server, and gives the transport
 * the JSON-RPC readers for requests and notifications.
 */
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"

std::shared_ptr<OrvaneDriveServer> OrvaneDriveServerFactory::serverWithTransportConfiguration(
    const DKIPCTransportConfiguration& configuration)
{
    auto queue = DispatchQueue::createSerial(kCallbacksQueueLabel);
    // The queue is passed as a copy here and moved only in the last statement, which still needs
    // it.
    auto transport = DKIPCTransportZMQ::create(queue, configuration, DKIPCTransportJSONRPCRequest::requestClass(),
                                               DKIPCTransportGenericNotification::notificationClass());
    return OrvaneDriveServer::serverWithTransport(std::move(transport), std::move(queue));
}

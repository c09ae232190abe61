#include "Services/DrivesService/DeviceTracking/DKDesktopSyncStatsProvider.h"

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "Services/DrivesService/DeviceTracking/DKDesktopSyncStatsAction.h"

std::shared_ptr<DKDesktopSyncStatsProvider> DKDesktopSyncStatsProvider::providerWithConfiguration(
    DKIPCTransportConfiguration configuration)
{
    configuration.endpointType = DKIPCTransportConfiguration::client;
    auto callbacksQueue = DispatchQueue::createSerial(kCallbacksQueueLabel);
    auto transport = DKIPCTransportZMQ::create(callbacksQueue, std::move(configuration),
                                               DKIPCTransportJSONRPCRequest::requestClass(),
                                               DKIPCTransportGenericNotification::notificationClass());
    return create(std::move(transport), std::move(callbacksQueue));
}

std::shared_ptr<DKDesktopSyncStatsProvider> DKDesktopSyncStatsProvider::create(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                                               DispatchQueuePtr callbacksQueue)
{
    if (!callbacksQueue)
        callbacksQueue = DispatchQueue::createSerial(kCallbacksQueueLabel);
    return std::shared_ptr<DKDesktopSyncStatsProvider>(new DKDesktopSyncStatsProvider(std::move(transport), std::move(callbacksQueue)));
}

DKDesktopSyncStatsProvider::DKDesktopSyncStatsProvider(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                       DispatchQueuePtr callbacksQueue)
    : m_transport(std::move(transport)), m_actionsQueue(DispatchQueue::createSerial(kActionsQueueLabel)),
      m_callbacksQueue(std::move(callbacksQueue))
{
}

DKDesktopSyncStatsProvider::~DKDesktopSyncStatsProvider()
{
    if (m_transport)
        (void)m_transport->close();
}

Status DKDesktopSyncStatsProvider::connectIfNeeded()
{
    {
        MutexLock lock(m_mutex);
        if (m_connected)
            return {};
    }
    if (!m_transport)
        return makeUnexpected(Error::make(DKIPCTransportError::kDomain, kNotRunningCode, kNotRunningMessage));
    auto connected = m_transport->run();
    if (!connected)
        return makeUnexpected(Error::wrapping(DKIPCTransportError::kDomain, kNotRunningCode, kNotRunningMessage, connected.error()));
    MutexLock lock(m_mutex);
    m_connected = true;
    return {};
}

void DKDesktopSyncStatsProvider::fetchStatsForDrive(const Drive& drive, std::function<void(const nlohmann::json&)> success,
                                                    std::function<void(const Error&)> failure)
{
    auto self = shared_from_this();
    m_actionsQueue->async([self, action = DKDesktopSyncStatsAction(drive), success = std::move(success),
                           failure = std::move(failure)] {
        auto fail = [&](Error error) {
            if (failure)
                self->m_callbacksQueue->async([failure, error = std::move(error)] { failure(error); });
        };
        auto connected = self->connectIfNeeded();
        if (!connected) {
            fail(connected.error());
            return;
        }
        auto response = action.executeWithTransport(*self->m_transport);
        if (!response) {
            fail(response.error());
            return;
        }
        if (!*response) {
            fail(Error::make(DKIPCTransportError::kDomain, -1, kNoReplyMessage));
            return;
        }
        auto result = (*response)->result().value_or(nlohmann::json());
        if (success)
            self->m_callbacksQueue->async([success, result = std::move(result)] { success(result); });
    });
}

/*
 * Forwards the configuration and the handler's collaborators to DaemonNotificationHandlers,
 * working within the call instead of queueing an operation.
 */
#include "FileSystem/Lifecycle/Notifications/DKCloudConfigurationUpdatedNotificationHandler.h"

#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"

DKCloudConfigurationUpdatedNotificationHandler::DKCloudConfigurationUpdatedNotificationHandler(
    std::shared_ptr<OVHybridNetworkingBridge> networkingBridge, std::function<bool()> sameSubnetRequiredByDefault,
    std::shared_ptr<OVListenersDispatcher> listenersDispatcher)
    : m_networkingBridge(std::move(networkingBridge)), m_sameSubnetRequiredByDefault(std::move(sameSubnetRequiredByDefault)),
      m_listenersDispatcher(std::move(listenersDispatcher))
{
}

DKOrvaneDriveNotificationHandlerProtocol::Operation DKCloudConfigurationUpdatedNotificationHandler::handleNotification(
    const DKIPCTransportNotificationProtocol& notification)
{
    // The function is tested before it is called, since calling an empty std::function throws;
    // empty counts as false. It is asked anew for each notification, so a changed default takes
    // effect.
    DaemonNotificationHandlers::cloudConfigurationUpdated(notification.params(), m_listenersDispatcher, m_networkingBridge,
                                                          m_sameSubnetRequiredByDefault && m_sameSubnetRequiredByDefault());
    return {};
}

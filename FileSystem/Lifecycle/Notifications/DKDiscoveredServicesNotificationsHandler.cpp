/*
 * Passes a host notification, with its name and this drive's UUID, to DaemonNotificationHandlers
 * within the call.
 */
#include "FileSystem/Lifecycle/Notifications/DKDiscoveredServicesNotificationsHandler.h"

#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"

DKDiscoveredServicesNotificationsHandler::DKDiscoveredServicesNotificationsHandler(
    std::shared_ptr<OVHybridNetworkingBridge> networking, std::function<std::string()> driveUUID)
    : m_networking(std::move(networking)), m_driveUUID(std::move(driveUUID))
{
}

DKOrvaneDriveNotificationHandlerProtocol::Operation DKDiscoveredServicesNotificationsHandler::handleNotification(
    const DKIPCTransportNotificationProtocol& notification)
{
    auto name = notification.name();
    // Both are dereferenced below, so a notification without a name, or a handler without
    // networking, does nothing and never asks for the UUID.
    if (m_networking && name)
        DaemonNotificationHandlers::discoveredServicesChanged(*name, notification.params(), m_driveUUID(), *m_networking);
    return {};
}

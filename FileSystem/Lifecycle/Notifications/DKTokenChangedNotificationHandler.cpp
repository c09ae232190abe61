#include "FileSystem/Lifecycle/Notifications/DKTokenChangedNotificationHandler.h"

#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"

DKTokenChangedNotificationHandler::DKTokenChangedNotificationHandler(std::function<std::string()> driveUUID,
                                                                     std::function<void()> tokenChanged)
    : m_driveUUID(std::move(driveUUID)), m_tokenChanged(std::move(tokenChanged))
{
}

DKOrvaneDriveNotificationHandlerProtocol::Operation DKTokenChangedNotificationHandler::handleNotification(
    const DKIPCTransportNotificationProtocol& notification)
{
    if (DaemonNotificationHandlers::tokenChanged(notification.params(), m_driveUUID()) && m_tokenChanged)
        m_tokenChanged();
    return {};
}

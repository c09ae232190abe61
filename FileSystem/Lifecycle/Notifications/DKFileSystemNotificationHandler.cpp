/*
 * Wraps the requested operation in a closure for the notifications queue and logs it when carried
 * out.
 */
#include "FileSystem/Lifecycle/Notifications/DKFileSystemNotificationHandler.h"

#include "Common/Logger/Logger.h"

DKFileSystemNotificationHandler::DKFileSystemNotificationHandler(std::shared_ptr<OrvaneFileSystemNotificationManager> manager)
    : m_manager(std::move(manager))
{
}

DKOrvaneDriveNotificationHandlerProtocol::Operation DKFileSystemNotificationHandler::handleNotification(
    const DKIPCTransportNotificationProtocol& notification)
{
    const auto& params = notification.params();
    if (params.is_null() || params.empty() || !m_manager)
        return {};
    // The closure runs after this call returns, so it owns a copy of the params and a share of the
    // manager.
    return [manager = m_manager, params] {
        Error error;
        if (manager->performOperation(params, &error))
            Logger::sharedLogger()->info("File-system operation carried out", {{"name", params.value("name", "")}});
    };
}

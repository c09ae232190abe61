#include "FileSystem/Lifecycle/Notifications/DKSubscribedPathsChangedNotificationHandler.h"

#include "FileSystem/Lifecycle/DKOfflineServiceExclusionChangedEvent.h"
#include "FileSystem/Lifecycle/DKOfflineServiceSubscribedPathsUpdatedEvent.h"
#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"

namespace {

std::string textValue(const nlohmann::json& params, const char* key)
{
    return params.contains(key) && params[key].is_string() ? params[key].get<std::string>() : std::string();
}

}  // namespace

DKSubscribedPathsChangedNotificationHandler::DKSubscribedPathsChangedNotificationHandler(
    std::shared_ptr<OVListenersDispatcher> listenersDispatcher, std::function<std::string()> driveUUID)
    : m_listenersDispatcher(std::move(listenersDispatcher)), m_driveUUID(std::move(driveUUID))
{
}

DKOrvaneDriveNotificationHandlerProtocol::Operation DKSubscribedPathsChangedNotificationHandler::handleNotification(
    const DKIPCTransportNotificationProtocol& notification)
{
    auto name = notification.name();
    const auto& params = notification.params();
    if (!name || !m_listenersDispatcher || !DaemonNotificationHandlers::isForDrive(params, m_driveUUID()))
        return {};
    if (*name == kExclusionChanged)
        return [bus = m_listenersDispatcher, source = textValue(params, "source"), target = textValue(params, "target")] {
            bus->fireEvent(DKOfflineServiceExclusionChangedEvent::eventWithSource(source, target));
        };
    if (*name == kSubscribedPathsUpdated)
        return [bus = m_listenersDispatcher, params] {
            auto [subscribed, excluded] = DaemonNotificationHandlers::subscribedAndExcludedPaths(params);
            bus->fireEvent(DKOfflineServiceSubscribedPathsUpdatedEvent::eventWithSubscribedPaths(std::move(subscribed),
                                                                                                 std::move(excluded)));
        };
    return {};
}

#include "FileSystem/Lifecycle/Notifications/DKSyncAvailabilityChangedNotificationHandler.h"

DKSyncAvailabilityChangedNotificationHandler::DKSyncAvailabilityChangedNotificationHandler(
    std::function<void(bool)> setSyncAvailability)
    : m_setSyncAvailability(std::move(setSyncAvailability))
{
}

DKOrvaneDriveNotificationHandlerProtocol::Operation DKSyncAvailabilityChangedNotificationHandler::handleNotification(
    const DKIPCTransportNotificationProtocol& notification)
{
    const auto& params = notification.params();
    if (!params.is_object() || !m_setSyncAvailability)
        return {};
    m_setSyncAvailability(params.contains("syncEnabled") && params["syncEnabled"].is_boolean() &&
                          params["syncEnabled"].get<bool>());
    return {};
}

// "connection_status_change": the application's sync availability ("syncEnabled", absent = off) for the
// connection monitor. Every drive takes it.
#pragma once

#include <functional>

#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"

// Stateless beyond its collaborator.
class DKSyncAvailabilityChangedNotificationHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    explicit DKSyncAvailabilityChangedNotificationHandler(std::function<void(bool)> setSyncAvailability);
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override;

private:
    const std::function<void(bool)> m_setSyncAvailability;
};

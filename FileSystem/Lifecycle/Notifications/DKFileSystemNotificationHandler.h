// "filesystem_info": the application asks every daemon for an operation by name (the unmount of one
// drive). The operation runs on the notifications queue, after the ones that came before it.
#pragma once

#include <memory>

#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"
#include "FileSystem/Lifecycle/Notifications/OrvaneFileSystemNotificationManager.h"

// Stateless beyond the manager it was given (shared with whoever adds operations).
class DKFileSystemNotificationHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    explicit DKFileSystemNotificationHandler(std::shared_ptr<OrvaneFileSystemNotificationManager> manager);
    // Empty params: nothing to run.
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override;

private:
    const std::shared_ptr<OrvaneFileSystemNotificationManager> m_manager;
};

// "drives_tokenChanged" for this drive: a new token for the user info when all five values are there; no
// token value reaches a log.
#pragma once

#include <functional>
#include <string>

#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"

// Stateless beyond its collaborators; works on the current user info.
class DKTokenChangedNotificationHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    // `tokenChanged` (optional) runs after the user info took a new token for this drive.
    DKTokenChangedNotificationHandler(std::function<std::string()> driveUUID, std::function<void()> tokenChanged);
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override;

private:
    const std::function<std::string()> m_driveUUID;
    const std::function<void()> m_tokenChanged;
};

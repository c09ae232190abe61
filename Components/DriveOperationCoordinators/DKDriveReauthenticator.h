// Renews a stored drive's tokens after the user signed in again for it: stores the new tokens and the
// refreshed account data with the drive (name, UUID, mount point, offline folder and start path stay) and
// connects the drive again. Free of the drives-service header, like the creator.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Components/Authentication/Model/LoginContext.h"

class DKDrivesService;
class DKDriveConnector;

// Owner: the application (std::shared_ptr). Thread-safe: no state. The completion runs once, on the
// drives service's or the connector's callback queue, or at once when no drive was found.
class DKDriveReauthenticator : public std::enable_shared_from_this<DKDriveReauthenticator> {
public:
    using Completion = std::function<void(bool success, std::optional<std::string> mountPoint)>;

    static std::shared_ptr<DKDriveReauthenticator> create(std::shared_ptr<DKDrivesService> drivesService,
                                                          std::shared_ptr<DKDriveConnector> driveConnector);

    void reauthenticateWithLoginContext(const LoginContextPtr& context, Completion completion);
    // None when no drive is loaded under the context's identifier.
    std::shared_ptr<Drive> driveFromLoginContext(const LoginContext& context) const;
    Token updatedTokenWithLoginContext(const LoginContext& context, const Drive& drive) const;

private:
    DKDriveReauthenticator(std::shared_ptr<DKDrivesService> drivesService, std::shared_ptr<DKDriveConnector> driveConnector);

    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKDriveConnector> m_driveConnector;
};

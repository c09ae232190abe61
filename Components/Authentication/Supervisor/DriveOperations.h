// What the sessions supervisor needs of the drive operations (a later part of the application fills
// them): make a drive from a completed login, complete a pending drive, renew an existing drive's tokens,
// and tell whether a login needs a password at all. A pending drive is the drives service's value (only its
// fields are read here, so nothing of that service is linked).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Components/Authentication/Model/LoginContext.h"
#include "Services/DrivesService/PendingDrive.h"

// A completion: success flag and the drive's mount point (none on failure).
using DriveOperationCompletion = std::function<void(bool success, std::optional<std::string> mountPoint)>;

// Completions may arrive on any thread.
class OVDriveCreator {
public:
    virtual ~OVDriveCreator() = default;
    virtual void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) = 0;
    virtual void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) = 0;
    // False when a loaded drive already belongs to this user at this domain (its credentials are used).
    virtual bool shouldAuthenticateWithLoginContext(const LoginContext& context) = 0;
};

class OVDriveReauthenticator {
public:
    virtual ~OVDriveReauthenticator() = default;
    virtual void reauthenticateWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) = 0;
};


// Makes the login-window renderer of a session (filled by the user-interface part of the application).
class LoginWindowRendererFactory {
public:
    virtual ~LoginWindowRendererFactory() = default;
    virtual std::shared_ptr<class LoginSessionRenderer> makeRenderer(std::shared_ptr<const struct LoginSessionOptions> options) = 0;
};

// The drive creator and re-authenticator as the login sessions supervisor sees them.
#pragma once

#include <memory>

#include "Components/Authentication/Supervisor/DriveOperations.h"
#include "Components/DriveOperationCoordinators/DKDriveCreator.h"
#include "Components/DriveOperationCoordinators/DKDriveReauthenticator.h"

// Thread-safe: forwards to the creator.
class LoginDriveCreator final : public OVDriveCreator {
public:
    explicit LoginDriveCreator(std::shared_ptr<DKDriveCreator> creator) : m_creator(std::move(creator)) {}
    void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        m_creator->addDriveWithLoginContext(context, std::move(completion));
    }
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        m_creator->completePendingDriveWithLoginContext(context, std::move(completion));
    }
    bool shouldAuthenticateWithLoginContext(const LoginContext& context) override
    {
        return m_creator->shouldAuthenticateWithLoginContext(context);
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveCreator> m_creator;
};

// Thread-safe: forwards to the re-authenticator.
class LoginDriveReauthenticator final : public OVDriveReauthenticator {
public:
    explicit LoginDriveReauthenticator(std::shared_ptr<DKDriveReauthenticator> reauthenticator)
        : m_reauthenticator(std::move(reauthenticator))
    {
    }
    void reauthenticateWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        m_reauthenticator->reauthenticateWithLoginContext(context, std::move(completion));
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveReauthenticator> m_reauthenticator;
};

// The drive creator as the login sessions supervisor sees it.
#pragma once

#include <memory>

#include "Components/Authentication/Supervisor/DriveOperations.h"
#include "Components/DriveOperationCoordinators/DKDriveCreator.h"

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

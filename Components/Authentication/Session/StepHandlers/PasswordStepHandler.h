// Decides between stored credentials (completed), single sign-on and the password screen.
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class PasswordStepHandler final : public LoginStepHandler {
public:
    PasswordStepHandler(std::string deviceId, ContextPredicate shouldRequireAuthentication);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    // Set once in the constructor.
    const std::string m_deviceId;
    const ContextPredicate m_shouldRequireAuthentication;
};

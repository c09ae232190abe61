// The forgot-password screen, and the reset e-mail when the user asked for it.
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class ForgotPasswordStepHandler final : public LoginStepHandler {
public:
    explicit ForgotPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
};

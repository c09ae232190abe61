// Two-factor required: a trusted address skips the web flow, else the tfa step is shown.
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class TwoFactorAuthenticationStepHandler final : public LoginStepHandler {
public:
    explicit TwoFactorAuthenticationStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
};

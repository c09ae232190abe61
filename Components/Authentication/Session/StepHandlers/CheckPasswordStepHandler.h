// Turns the known password into an authorization code.
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class CheckPasswordStepHandler final : public LoginStepHandler {
public:
    explicit CheckPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
};

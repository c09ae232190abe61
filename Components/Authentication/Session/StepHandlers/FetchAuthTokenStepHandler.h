// Exchanges the authorization code for the token payload (twice in the chain: always, and after a
// trusted-address answer).
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class FetchAuthTokenStepHandler final : public LoginStepHandler, public std::enable_shared_from_this<FetchAuthTokenStepHandler> {
public:
    FetchAuthTokenStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory, ContextPredicate shouldExecute);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
    const ContextPredicate m_shouldExecute;
};

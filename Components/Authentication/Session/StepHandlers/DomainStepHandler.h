// Resolves the domain: typed for plain and single-sign-on names, looked up for e-mail addresses.
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class DomainStepHandler final : public LoginStepHandler {
public:
    explicit DomainStepHandler(std::shared_ptr<DomainsRequesterProtocol> domainsRequester);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DomainsRequesterProtocol> m_domainsRequester;
};

// The twelve step handlers of a login, in the order the steps coordinator runs them. Each run starts at
// the first, so every handler passes on quietly when its work is done or not yet possible. They keep no
// state between runs; what a run learns is written to the context. Handlers run on whichever thread
// calls them; requester answers arrive on the requesters' threads.
#pragma once

#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandler.h"



// No user name: ask for one.
class UsernameStepHandler final : public LoginStepHandler {
public:
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;
};

// A plain name must not be empty; an e-mail must look like one.
class ValidateInputUsernameStepHandler final : public LoginStepHandler {
public:
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;
    static bool isValidEmail(const std::string& text);
};

// Resolves the domain: typed for plain and single-sign-on names, looked up for e-mail addresses.
class DomainStepHandler final : public LoginStepHandler {
public:
    explicit DomainStepHandler(std::shared_ptr<DomainsRequesterProtocol> domainsRequester);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DomainsRequesterProtocol> m_domainsRequester;
};

// An empty typed domain is refused.
class ValidateInputDomainStepHandler final : public LoginStepHandler {
public:
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;
};

// A plain name at a typed domain: asks the domain who the user is.
class ValidateUserAndDomainStepHandler final : public LoginStepHandler {
public:
    explicit ValidateUserAndDomainStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
};

// The forgot-password screen, and the reset e-mail when the user asked for it.
class ForgotPasswordStepHandler final : public LoginStepHandler {
public:
    explicit ForgotPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
};

// Decides between stored credentials (completed), single sign-on and the password screen.
class PasswordStepHandler final : public LoginStepHandler {
public:
    PasswordStepHandler(std::string deviceId, ContextPredicate shouldRequireAuthentication);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    const std::string m_deviceId;
    const ContextPredicate m_shouldRequireAuthentication;
};

// Turns the known password into an authorization code.
class CheckPasswordStepHandler final : public LoginStepHandler {
public:
    explicit CheckPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
};

// Exchanges the authorization code for the token payload (twice in the chain: always, and after a
// trusted-address answer).
class FetchAuthTokenStepHandler final : public LoginStepHandler, public std::enable_shared_from_this<FetchAuthTokenStepHandler> {
public:
    FetchAuthTokenStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory, ContextPredicate shouldExecute);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
    const ContextPredicate m_shouldExecute;
};

// Two-factor required: a trusted address skips the web flow, else the tfa step is shown.
class TwoFactorAuthenticationStepHandler final : public LoginStepHandler {
public:
    explicit TwoFactorAuthenticationStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory);
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;

private:
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_factory;
};

// A user name and a resolved domain: the login is complete.
class CompletedStepHandler final : public LoginStepHandler {
public:
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;
};

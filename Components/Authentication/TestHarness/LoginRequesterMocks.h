// The test harness's sign-in requesters: every request the login steps send is answered at once, on the
// caller's thread, from the login scenario and from whether the scenario's status says connected. They
// never reach the network. The rules, first match deciding:
// - domains of a user name: not connected -> `connection`; "malformedResponses" -> `parsing`; else one
//   domain per domain listing the name ("Domain 0", "Domain 1", ... in key order), maybe none;
// - password reset: succeeds when "forgotPasswordShouldSucceed", else `invalidHost` (connection not asked);
// - user-name validation: not connected -> `connection`; the requester's domain not in the scenario ->
//   `invalidHost`; the first domain listing the name -> "Domain"; none -> a 404 response;
// - trusted-address check: always trusted;
// - authorization code: not connected -> `connection`; "serviceAccount"; "accountLocked" (10 minutes);
//   "associatedAuthCode"; else `invalidPassword`;
// - token: not connected -> `connection`; "associatedPayload"; else a 401 response.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/TestHarness/LoginScenario.h"

// What every requester mock reads at each request. Whether the status says connected may change while a
// test runs.
struct LoginMocksWorld {
    std::shared_ptr<const LoginScenario> scenario;
    std::function<bool()> isConnected;  // none: connected
    bool connected() const { return !isConnected || isConnected(); }
};

// Thread-safe: all (no state besides the world).
class DomainsRequesterMock final : public DomainsRequesterProtocol {
public:
    explicit DomainsRequesterMock(LoginMocksWorld world) : m_world(std::move(world)) {}
    void domains(const std::string& email, Completion completion) override;

private:
    const LoginMocksWorld m_world;
};

// Thread-safe: all.
class AuthorizationMetadataRequesterMock final : public AuthorizationMetadataRequesterProtocol {
public:
    // isDomainValid: the requester's domain is one of the scenario's.
    AuthorizationMetadataRequesterMock(LoginMocksWorld world, bool isDomainValid)
        : m_world(std::move(world)), m_isDomainValid(isDomainValid)
    {
    }
    void forgotPassword(const std::string& userIdentifier, ForgotPasswordCompletion completion) override;
    void validateUsername(const std::string& username, ValidateUsernameCompletion completion) override;
    void checkTrustedIp(const std::string& authCode, TrustedIpCompletion completion) override;

private:
    const LoginMocksWorld m_world;
    const bool m_isDomainValid;
};

// Thread-safe: all.
class AuthorizationRequesterMock final : public AuthorizationRequesterProtocol {
public:
    explicit AuthorizationRequesterMock(LoginMocksWorld world) : m_world(std::move(world)) {}
    void authCode(const std::string& username, const std::string& password, AuthCodeCompletion completion) override;
    void accessToken(const std::string& authCode, AccessTokenCompletion completion) override;

private:
    const LoginMocksWorld m_world;
};

// Device id "some_id"; a new mock for every requester asked for. Thread-safe: all.
class LoginRequestersFactoryMock final : public LoginRequestersFactoryProtocol {
public:
    explicit LoginRequestersFactoryMock(LoginMocksWorld world) : m_world(std::move(world)) {}
    const std::string& deviceId() const override;
    std::shared_ptr<DomainsRequesterProtocol> domainsRequester() override;
    // The domain text must be a key of "domainsWithUserbase" (exact) for the user names to validate.
    std::shared_ptr<AuthorizationMetadataRequesterProtocol> authorizationMetadataRequester(const std::string& domainURL) override;
    // The domain is not looked at.
    std::shared_ptr<AuthorizationRequesterProtocol> authorizationRequester(const std::string& domainURL) override;

private:
    const LoginMocksWorld m_world;
};

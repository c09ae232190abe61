// The test harness's sign-in requesters: a new requester mock over the login world for every requester the
// login steps ask for, so that no request reaches the network. The device id is "some_id".
#pragma once

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/TestHarness/LoginScenario.h"

// Thread-safe: all methods (no state besides the world).
class LoginRequestersFactoryMock final : public LoginRequestersFactoryProtocol {
public:
    explicit LoginRequestersFactoryMock(LoginMocksWorld world) : m_world(std::move(world)) {}

    const std::string& deviceId() const override;
    std::shared_ptr<DomainsRequesterProtocol> domainsRequester() override;
    // User names validate only when the domain text is one of the scenario's (exact comparison).
    std::shared_ptr<AuthorizationMetadataRequesterProtocol> authorizationMetadataRequester(const std::string& domainURL) override;
    // The domain is not looked at.
    std::shared_ptr<AuthorizationRequesterProtocol> authorizationRequester(const std::string& domainURL) override;

private:
    // Set once in the constructor.
    const LoginMocksWorld m_world;
};

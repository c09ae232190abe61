// The test harness's questions to a domain: answered at once, on the caller's thread, from the login
// scenario. Password reset: succeeds when "forgotPasswordShouldSucceed", else `invalidHost` (the
// connection is not asked). User-name validation: not connected -> `connection`; the requester's domain
// not in the scenario -> `invalidHost`; the first domain listing the name -> "Domain" (whichever domain the
// requester was made for); none -> a 404 response. Trusted address: always trusted.
#pragma once

#include "Components/Authentication/Requesters/AuthorizationMetadataRequester.h"
#include "Components/Authentication/TestHarness/LoginScenario.h"

// Thread-safe: all methods.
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
    // Set once in the constructor.
    const LoginMocksWorld m_world;
    const bool m_isDomainValid;
};

// The test harness's sign-in calls: answered at once, on the caller's thread, from the login scenario;
// the user name, password and code are not looked at. Authorization code: not connected -> `connection`;
// "serviceAccount"; "accountLocked" (10 minutes); "associatedAuthCode"; else `invalidPassword`. Token: not
// connected -> `connection`; "associatedPayload"; else a 401 response.
#pragma once

#include "Components/Authentication/Requesters/AuthorizationRequester.h"
#include "Components/Authentication/TestHarness/LoginScenario.h"

// Thread-safe: all methods.
class AuthorizationRequesterMock final : public AuthorizationRequesterProtocol {
public:
    explicit AuthorizationRequesterMock(LoginMocksWorld world) : m_world(std::move(world)) {}

    void authCode(const std::string& username, const std::string& password, AuthCodeCompletion completion) override;
    void accessToken(const std::string& authCode, AccessTokenCompletion completion) override;

private:
    // Set once in the constructor.
    const LoginMocksWorld m_world;
};

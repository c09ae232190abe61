/*
 * Both calls test the connection first and then walk through the scenario's settings, where the
 * first one that applies decides. Each request reads the connection state anew, so one requester
 * can fail and later succeed.
 */
#include "Components/Authentication/TestHarness/AuthorizationRequesterMock.h"

void AuthorizationRequesterMock::authCode(const std::string&, const std::string&, AuthCodeCompletion completion)
{
    if (!m_world.connected())
        return completion(std::unexpected(AuthorizationError{.kind = AuthorizationError::Kind::connection}));
    const auto& scenario = *m_world.scenario;
    if (scenario.serviceAccount)
        return completion(std::unexpected(AuthorizationError{.kind = AuthorizationError::Kind::serviceAccount}));
    // The order matters when a scenario sets several values: a locked account hides an associated
    // code, and a service account hides both. With none of them set, the password counts as wrong.
    if (scenario.accountLocked)
        return completion(std::unexpected(AuthorizationError{.kind = AuthorizationError::Kind::accountLocked, .text = "10"}));
    if (scenario.associatedAuthCode)
        return completion(*scenario.associatedAuthCode);
    completion(std::unexpected(AuthorizationError{.kind = AuthorizationError::Kind::invalidPassword}));
}

void AuthorizationRequesterMock::accessToken(const std::string&, AccessTokenCompletion completion)
{
    if (!m_world.connected())
        return completion(std::unexpected(TokenError{.kind = TokenError::Kind::connection}));
    if (m_world.scenario->associatedPayload)
        return completion(*m_world.scenario->associatedPayload);
    completion(std::unexpected(TokenError{.kind = TokenError::Kind::response,
                                          .response = ResponseError::unacceptableStatusCode(HttpStatusCode::unauthorised)}));
}

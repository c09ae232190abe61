/*
 * Each method picks one outcome from the scenario and calls the completion before it returns,
 * passing failures through the same completion as std::unexpected. Every early return ends the
 * method, so the completion runs exactly once.
 */
#include "Components/Authentication/TestHarness/AuthorizationMetadataRequesterMock.h"

void AuthorizationMetadataRequesterMock::forgotPassword(const std::string&, ForgotPasswordCompletion completion)
{
    if (m_world.scenario->forgotPasswordShouldSucceed)
        return completion({});
    completion(std::unexpected(DataCheckError{.kind = DataCheckError::Kind::invalidHost}));
}

void AuthorizationMetadataRequesterMock::validateUsername(const std::string& username, ValidateUsernameCompletion completion)
{
    if (!m_world.connected())
        return completion(std::unexpected(DataCheckError{.kind = DataCheckError::Kind::connection}));
    // Checked after the connection, so an unknown domain is reported as a connection failure while
    // disconnected.
    if (!m_isDomainValid)
        return completion(std::unexpected(DataCheckError{.kind = DataCheckError::Kind::invalidHost}));
    auto listing = m_world.scenario->domainsListing(username);
    // The emptiness check also guards front(), which is undefined on an empty container.
    if (!listing.empty())
        return completion(m_world.scenario->answeredDomain("Domain", listing.front()));
    completion(std::unexpected(DataCheckError{.kind = DataCheckError::Kind::response,
                                              .response = ResponseError::unacceptableStatusCode(HttpStatusCode::notFound)}));
}

void AuthorizationMetadataRequesterMock::checkTrustedIp(const std::string&, TrustedIpCompletion completion) { completion(true); }

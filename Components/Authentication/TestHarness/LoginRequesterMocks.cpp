/*
 * Implements the factory and the three kinds of requesters it hands out. Each requester gets its
 * own copy of the world, but the copies share one scenario and ask for the connection state at
 * every request, so a change also reaches requesters made earlier. Whether a domain is known is
 * the exception: the factory settles that once, when it makes the metadata requester. Completions
 * run before the request method returns, so callers must be ready for the answer inside their own
 * call.
 */
#include "Components/Authentication/TestHarness/LoginRequesterMocks.h"

#include <algorithm>

namespace {

// The comparison is exact and case-sensitive: "Ann" does not match "ann".
bool lists(const std::vector<std::string>& users, const std::string& username)
{
    return std::find(users.begin(), users.end(), username) != users.end();
}

// The name doubles as the workgroup. When the scenario uses single sign-on, the sign-on address is
// the domain's own address; otherwise it is absent.
Domain scenarioDomain(const LoginScenario& scenario, std::string name, const std::string& url)
{
    return Domain{.name = name,
                  .url = url,
                  .workgroup = name,
                  .singleSignOnUrl = scenario.shouldUseSSO ? std::optional<std::string>(url) : std::nullopt};
}

}  // namespace

void DomainsRequesterMock::domains(const std::string& email, Completion completion)
{
    if (!m_world.connected())
        return completion(std::unexpected(DomainsError{.kind = DomainsError::Kind::connection}));
    const auto& scenario = *m_world.scenario;
    if (scenario.malformedResponses)
        return completion(std::unexpected(DomainsError{.kind = DomainsError::Kind::parsing,
                                                       .error = Error::make("com.orvane.uitests", -1, "Malformed response")}));
    std::vector<Domain> found;
    // The number counts matches, not scenario entries: if the first and third of three domains
    // list the e-mail, they become "Domain 0" and "Domain 1".
    for (const auto& [url, users] : scenario.domainsWithUserbase)
        if (lists(users, email))
            found.push_back(scenarioDomain(scenario, "Domain " + std::to_string(found.size()), url));
    completion(std::move(found));
}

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
    // Uses the verdict the factory reached for this requester's domain; the user name is not
    // looked up if that domain is unknown.
    if (!m_isDomainValid)
        return completion(std::unexpected(DataCheckError{.kind = DataCheckError::Kind::invalidHost}));
    const auto& scenario = *m_world.scenario;
    // Stops at the first domain that lists the user, so a name listed twice gives only the earlier
    // domain.
    for (const auto& [url, users] : scenario.domainsWithUserbase)
        if (lists(users, username))
            return completion(scenarioDomain(scenario, "Domain", url));
    completion(std::unexpected(DataCheckError{.kind = DataCheckError::Kind::response,
                                              .response = ResponseError::unacceptableStatusCode(HttpStatusCode::notFound)}));
}

void AuthorizationMetadataRequesterMock::checkTrustedIp(const std::string&, TrustedIpCompletion completion) { completion(true); }

void AuthorizationRequesterMock::authCode(const std::string&, const std::string&, AuthCodeCompletion completion)
{
    if (!m_world.connected())
        return completion(std::unexpected(AuthorizationError{.kind = AuthorizationError::Kind::connection}));
    const auto& scenario = *m_world.scenario;
    if (scenario.serviceAccount)
        return completion(std::unexpected(AuthorizationError{.kind = AuthorizationError::Kind::serviceAccount}));
    // Reached only when the service-account setting is off. The lock time travels as text in the
    // error, and a locked account wins over an associated code.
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
    // An associated payload is returned whatever code was passed in, so a test can set the token
    // outcome independently of authCode.
    if (m_world.scenario->associatedPayload)
        return completion(*m_world.scenario->associatedPayload);
    completion(std::unexpected(TokenError{.kind = TokenError::Kind::response,
                                          .response = ResponseError::unacceptableStatusCode(HttpStatusCode::unauthorised)}));
}

const std::string& LoginRequestersFactoryMock::deviceId() const
{
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string id = "some_id";
    return id;
}

std::shared_ptr<DomainsRequesterProtocol> LoginRequestersFactoryMock::domainsRequester()
{
    return std::make_shared<DomainsRequesterMock>(m_world);
}

std::shared_ptr<AuthorizationMetadataRequesterProtocol> LoginRequestersFactoryMock::authorizationMetadataRequester(
    const std::string& domainURL)
{
    const auto& domains = m_world.scenario->domainsWithUserbase;
    // Compares the whole text with each key, so a domain written with an extra trailing slash
    // counts as unknown, and validateUsername then answers with an invalid host while connected.
    bool known = std::any_of(domains.begin(), domains.end(), [&](const auto& entry) { return entry.first == domainURL; });
    return std::make_shared<AuthorizationMetadataRequesterMock>(m_world, known);
}

std::shared_ptr<AuthorizationRequesterProtocol> LoginRequestersFactoryMock::authorizationRequester(const std::string&)
{
    return std::make_shared<AuthorizationRequesterMock>(m_world);
}

/*
 * Turns the scenario's listing for an e-mail into named domains, or into one error when
 * disconnected or set to malformed responses.
 */
#include "Components/Authentication/TestHarness/DomainsRequesterMock.h"

void DomainsRequesterMock::domains(const std::string& email, Completion completion)
{
    if (!m_world.connected())
        return completion(std::unexpected(DomainsError{.kind = DomainsError::Kind::connection}));
    const auto& scenario = *m_world.scenario;
    if (scenario.malformedResponses)
        return completion(std::unexpected(DomainsError{.kind = DomainsError::Kind::parsing,
                                                       .error = Error::make("com.orvane.uitests", -1, "Malformed response")}));
    std::vector<Domain> found;
    // The name uses the size before the push, so numbering starts at 0. An empty listing is a
    // success with no domains.
    for (const auto& url : scenario.domainsListing(email))
        found.push_back(scenario.answeredDomain("Domain " + std::to_string(found.size()), url));
    completion(std::move(found));
}

/*
 * Builds the domain's sign-on start page and opens it through the injected URL opener. The address
 * is encoded anew on each call from constant members, so reopening the browser repeats the same
 * device and transaction.
 */
#include "Components/Authentication/LoginScreens/SingleSignOnViewModel.h"

#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"
#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"

SingleSignOnViewModel::SingleSignOnViewModel(Domain domain, std::string deviceId, std::string transactionId,
                                             URLOpening urlOpener, bool underUITests, bool allowsRestarting,
                                             std::optional<Username> username,
                                             std::weak_ptr<SingleSignOnFlowDelegate> flowDelegate)
    : m_domain(std::move(domain)), m_deviceId(std::move(deviceId)), m_transactionId(std::move(transactionId)),
      m_urlOpener(std::move(urlOpener)), m_underUITests(underUITests), m_allowsRestarting(allowsRestarting),
      m_username(std::move(username)), m_flowDelegate(std::move(flowDelegate))
{
}

std::optional<std::string> SingleSignOnViewModel::startPageURL() const
{
    SingleSignOnRequest request(m_deviceId, /*useCustomProtocol=*/true, m_transactionId);
    auto encoded = RequestEncoder().encode(request, m_domain.normalizedUrl(), std::nullopt, false);
    // An empty address counts as a failed encoding, so callers need to test only for nullopt.
    if (!encoded || encoded->url.empty())
        return std::nullopt;
    return encoded->url;
}

void SingleSignOnViewModel::openBrowser()
{
    // Leaves before the request is encoded; a missing opener is treated like a test run, because
    // calling an empty std::function would throw.
    if (m_underUITests || !m_urlOpener)
        return;
    if (auto url = startPageURL())
        m_urlOpener(*url);
}

void SingleSignOnViewModel::startOver()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->startOver();
}

std::string SingleSignOnViewModel::domainNameText() const
{
    // For a nameless domain the text is derived from its address.
    return m_domain.name.empty() ? m_domain.subdomainOnly() : m_domain.name;
}

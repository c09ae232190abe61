/*
 * Keeps the domain field completed while the user types, and starts the login with the result.
 * Each edit goes through updateDomain, which separates the typed part from the appended base
 * domain; only the typed part is kept until continueLogin completes it.
 */
#include "Components/Authentication/LoginScreens/DomainViewModel.h"

DomainViewModel::DomainViewModel(Username username, std::optional<std::string> domainUrl, bool allowsRestarting,
                                 std::optional<Error> error, std::weak_ptr<DomainFlowDelegate> flowDelegate,
                                 const OrvaneDomain& orvaneDomain)
    : LoginFormViewModel(std::move(error)), m_username(std::move(username)), m_allowsRestarting(allowsRestarting),
      m_domain(domainUrl.value_or("")), m_flowDelegate(std::move(flowDelegate)), m_orvaneDomain(orvaneDomain)
{
}

// Typing "c" into "a.orvane.com" after the "a" gives "ac.orvane.com"; the suffix is cut and "ac"
// stays completed. Typing a dot next gives "ac..orvane.com", cut to "ac.", whose dot ends the
// completion.
std::string DomainViewModel::updateDomain(const std::string& text)
{
    const std::string& base = m_orvaneDomain.domain();
    if (m_domainAutocompleted) {
        // The base no longer appears whole, so the user has edited the completion itself; the text
        // is taken literally for this change.
        if (text.find(base) == std::string::npos) {
            m_domainAutocompleted = false;
            return text;
        }
        std::string suffix = "." + base;
        std::string typed = text;
        for (size_t at = typed.find(suffix); at != std::string::npos; at = typed.find(suffix))
            typed.erase(at, suffix.size());
        m_domainAutocompleted = !typed.empty() && typed.find('.') == std::string::npos;
        return typed;
    }
    m_domainAutocompleted = !text.empty() && text.find('.') == std::string::npos;
    return text;
}

DomainViewModel::FieldText DomainViewModel::textDidChange(const std::string& fieldText)
{
    std::string typed = updateDomain(fieldText);
    setError(std::nullopt);
    m_domain = typed;
    std::string shown = m_domainAutocompleted ? m_orvaneDomain.completedDomain(typed) : typed;
    // The second value is the length of the typed part, the position just before the appended
    // suffix.
    return {shown, typed.size()};
}

void DomainViewModel::continueLogin()
{
    if (isLoading())
        return;
    // Completed here because m_domain may hold just the bare name.
    m_domain = m_orvaneDomain.completedDomain(m_domain);
    m_domainAutocompleted = false;
    setLoading(true);
    if (auto delegate = m_flowDelegate.lock())
        delegate->continueLoginWithDomain(m_domain, loadingCompletion(weak_from_this()));
}

void DomainViewModel::openPrivacyPolicy(const std::string& url)
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->open(url);
}

void DomainViewModel::startOver()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->startOver();
}

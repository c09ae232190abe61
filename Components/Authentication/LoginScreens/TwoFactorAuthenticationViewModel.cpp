/*
 * Drives the two-factor web page and turns its navigation events into login steps. loadPage()
 * hands over the encoded request; the start, finish and failure callbacks then keep the loading
 * flag and inform the view's handlers. The page reports its outcome in the address fragment, which
 * handleNavigation() maps to completing, failing, restarting or closing the login.
 */
#include "Components/Authentication/LoginScreens/TwoFactorAuthenticationViewModel.h"

#include "Components/Authentication/Strings/LoginStrings.h"
#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"
#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"

Error TwoFactorAuthenticationViewModel::makeError(ErrorKind kind, const std::optional<Error>& loadError)
{
    // A load failure without a cause still gets a text, made from a placeholder error with code 0
    // and an empty message.
    std::string text = kind == ErrorKind::loadFailed
                           ? LoginStrings::loadingFailed(loadError.value_or(Error::make(kErrorDomain, 0, "")))
                           : LoginStrings::authFailed();
    return Error::make(kErrorDomain, static_cast<int>(kind), text, {{Error::kLocalizedDescriptionKey, text}});
}

TwoFactorAuthenticationViewModel::TwoFactorAuthenticationViewModel(Domain domain, std::string authCode, bool allowsRestarting,
                                                                   std::weak_ptr<TwoFactorAuthenticationFlowDelegate> flowDelegate)
    : m_domain(std::move(domain)), m_authCode(std::move(authCode)), m_allowsRestarting(allowsRestarting),
      m_flowDelegate(std::move(flowDelegate))
{
}

std::optional<URLRequest> TwoFactorAuthenticationViewModel::pageRequest() const
{
    TwoFactorAuthenticationRequest request(m_authCode);
    return RequestEncoder().encode(request, m_domain.normalizedUrl(), std::nullopt, false);
}

std::optional<std::string> TwoFactorAuthenticationViewModel::documentEndScript() const
{
    // Where restarting is allowed the page keeps its own start-over control and no script is
    // injected.
    if (m_allowsRestarting)
        return std::nullopt;
    return std::string(kHideStartOverScript);
}

void TwoFactorAuthenticationViewModel::loadPage(TwoFactorAuthenticationPage& page) const
{
    if (auto request = pageRequest())
        page.load(*request, documentEndScript());
}

void TwoFactorAuthenticationViewModel::update()
{
    if (m_loadInProgressHandler)
        m_loadInProgressHandler(m_isLoadInProgress);
}

void TwoFactorAuthenticationViewModel::fail(const Error& error)
{
    if (m_errorHandler)
        m_errorHandler(error);
}

void TwoFactorAuthenticationViewModel::didStartProvisionalNavigation()
{
    m_isLoadInProgress = true;
    update();
}

void TwoFactorAuthenticationViewModel::didFinishNavigation(const std::string& url)
{
    // A finish without an address does not count as a loaded page: the flag stays as it was until
    // another callback changes it.
    if (url.empty())
        return;
    m_isLoadInProgress = false;
    update();
}

void TwoFactorAuthenticationViewModel::didFailNavigation(const Error& error)
{
    // Cleared before either handler runs, so one that asks for the state while showing the error
    // already sees loading ended.
    m_isLoadInProgress = false;
    fail(makeError(ErrorKind::loadFailed, error));
    update();
}

void TwoFactorAuthenticationViewModel::handleNavigation(const std::string& url)
{
    // An address without a scheme cannot be split into its components.
    size_t colon = url.find(':');
    // A colon in first place means an empty scheme, so ":page" fails just like "page".
    if (colon == std::string::npos || colon == 0)
        return fail(makeError(ErrorKind::authenticationFailed));
    size_t hash = url.find('#');
    // Ordinary page addresses carry no fragment and change nothing here.
    if (hash == std::string::npos)
        return;
    std::string fragment = url.substr(hash + 1);
    if (fragment == "SUCCESS") {
        m_isLoadInProgress = true;
        // The completion captures a copy of the error handler instead of the view model, so it
        // reports to the handler installed at this moment, even if another is set later.
        if (auto delegate = m_flowDelegate.lock())
            delegate->completeTwoFactorAuthentication([handler = m_errorHandler](std::optional<Error> error) {
                if (error && handler)
                    handler(*error);
            });
    } else if (fragment == "FAILURE") {
        fail(makeError(ErrorKind::authenticationFailed));
    } else if (fragment == "EXIT") {
        if (auto delegate = m_flowDelegate.lock()) {
            // Leaving the page restarts the login only where that is allowed; otherwise the whole
            // window closes.
            if (m_allowsRestarting)
                delegate->startOver();
            else
                delegate->closeLogin();
        }
    }
}

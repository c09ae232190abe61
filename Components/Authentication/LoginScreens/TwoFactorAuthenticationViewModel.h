// The two-factor screen's state: the service's verification page for this login's authorization code,
// and what the page's address says: "#SUCCESS" completes the step, "#FAILURE" fails it, "#EXIT" leaves
// (starting over when the login may restart, else closing the window).
#pragma once

#include <functional>
#include <memory>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"
#include "Components/Authentication/LoginScreens/TwoFactorAuthenticationPage.h"

// Implemented by the login window's renderer. Queue: main.
class TwoFactorAuthenticationFlowDelegate {
public:
    virtual ~TwoFactorAuthenticationFlowDelegate() = default;
    // Records the verification in the login and resumes it.
    virtual void completeTwoFactorAuthentication(LoginFormViewModel::Completion completion) = 0;
    virtual void startOver() = 0;
    virtual void closeLogin() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class TwoFactorAuthenticationViewModel final {
public:
    enum class ErrorKind { loadFailed, authenticationFailed };
    static constexpr const char* kErrorDomain = "TwoFactorAuthenticationViewModel.TwoFactorAuthenticationError";
    // loadFailed: "Loading webpage failed: " and the load error's description; authenticationFailed:
    // "Authentication failed".
    static Error makeError(ErrorKind kind, const std::optional<Error>& loadError = std::nullopt);
    // Hides the page's own start-over link when the login may not restart.
    static constexpr const char* kHideStartOverScript =
        "document.getElementById(\"linkStartOver\").style.visibility = \"hidden\";";

    TwoFactorAuthenticationViewModel(Domain domain, std::string authCode, bool allowsRestarting,
                                     std::weak_ptr<TwoFactorAuthenticationFlowDelegate> flowDelegate);

    void setErrorHandler(std::function<void(const Error&)> handler) { m_errorHandler = std::move(handler); }
    // The view shows the page or the spinner by it.
    void setLoadInProgressHandler(std::function<void(bool)> handler) { m_loadInProgressHandler = std::move(handler); }

    // "/tslv" on the domain with "deviceType" = "MOB" and "authCode"; none when it cannot be encoded.
    std::optional<URLRequest> pageRequest() const;
    std::optional<std::string> documentEndScript() const;
    // Loads the page; a request that cannot be encoded leaves the page empty.
    void loadPage(TwoFactorAuthenticationPage& page) const;

    // The page's navigation events.
    void didStartProvisionalNavigation();
    void didFinishNavigation(const std::string& url);
    void didFailNavigation(const Error& error);
    // The page's address changed (a non-empty address).
    void handleNavigation(const std::string& url);

    bool isLoadInProgress() const { return m_isLoadInProgress; }
    bool allowsRestarting() const { return m_allowsRestarting; }

private:
    void update();
    void fail(const Error& error);

    const Domain m_domain;
    const std::string m_authCode;
    const bool m_allowsRestarting;
    std::weak_ptr<TwoFactorAuthenticationFlowDelegate> m_flowDelegate;
    std::function<void(const Error&)> m_errorHandler;
    std::function<void(bool)> m_loadInProgressHandler;
    bool m_isLoadInProgress = false;
};

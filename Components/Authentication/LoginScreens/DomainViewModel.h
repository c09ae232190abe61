// The domain screen's state: what the user typed of the domain address, whether the field shows the
// service's base domain completed after a bare name (in grey, not yet part of the domain), the error of
// the last attempt and whether the check runs.
#pragma once

#include <memory>

#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"

// Implemented by the login window's renderer. Queue: main.
class DomainFlowDelegate {
public:
    virtual ~DomainFlowDelegate() = default;
    // Records the typed domain address in the login and resumes it.
    virtual void continueLoginWithDomain(const std::string& domain, LoginFormViewModel::Completion completion) = 0;
    virtual void open(const std::string& url) = 0;
    virtual void startOver() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class DomainViewModel final : public LoginFormViewModel, public std::enable_shared_from_this<DomainViewModel> {
public:
    // What the field shows after an edit: the whole text, and where the grey completion starts (the
    // text's size when there is none).
    struct FieldText {
        std::string text;
        size_t completionStart = 0;
        bool operator==(const FieldText&) const = default;
    };

    DomainViewModel(Username username, std::optional<std::string> domainUrl, bool allowsRestarting,
                    std::optional<Error> error, std::weak_ptr<DomainFlowDelegate> flowDelegate,
                    const OrvaneDomain& orvaneDomain);

    // The typed part of the field's text t (the field may still show an earlier completion).
    std::string updateDomain(const std::string& text);
    // Typing: clears the error, keeps the typed part, and answers what the field shows now.
    FieldText textDidChange(const std::string& fieldText);
    // Nothing while loading; else the domain is completed (a bare name gets the base domain) and sent.
    void continueLogin();
    void openPrivacyPolicy(const std::string& url);
    void startOver();

    const std::string& domain() const { return m_domain; }
    bool domainAutocompleted() const { return m_domainAutocompleted; }
    bool allowsRestarting() const { return m_allowsRestarting; }
    std::string usernameText() const { return LoginFormViewModel::usernameText(m_username); }

private:
    const Username m_username;
    const bool m_allowsRestarting;
    std::string m_domain;
    std::weak_ptr<DomainFlowDelegate> m_flowDelegate;
    const OrvaneDomain& m_orvaneDomain;  // the shared instance or a test's, outlives the view model
    bool m_domainAutocompleted = false;
};

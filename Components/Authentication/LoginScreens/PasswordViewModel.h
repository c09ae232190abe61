// The password screen's state: who signs in where, the password typed so far, the error of the last
// attempt (an empty password is refused here, everything else by the service) and whether the check runs.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"

// Implemented by the login window's renderer. Queue: main.
class PasswordFlowDelegate {
public:
    virtual ~PasswordFlowDelegate() = default;
    // Records the password as known and resumes the login.
    virtual void continueLoginWithPassword(const std::string& password, LoginFormViewModel::Completion completion) = 0;
    virtual void forgotPassword() = 0;
    virtual void open(const std::string& url) = 0;
    virtual void startOver() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class PasswordViewModel final : public LoginFormViewModel, public std::enable_shared_from_this<PasswordViewModel> {
public:
    enum class ValidationError { invalidPassword };
    static constexpr const char* kValidationErrorDomain = "PasswordViewModel.ValidationError";
    // Localized description "Please enter valid password".
    static Error validationError(ValidationError error);

    PasswordViewModel(std::optional<Username> username, std::string domainName, std::string domainUrl,
                      bool allowsRestarting, std::optional<Error> error, std::weak_ptr<PasswordFlowDelegate> flowDelegate);

    // Typing: clears the error, then follows the field.
    void updatePassword(const std::string& password);
    // Nothing while loading; an empty password shows the validation error and sends nothing.
    void continueLogin();
    void forgotPassword();
    void openPrivacyPolicy(const std::string& url);
    void startOver();

    std::string usernameText() const { return LoginFormViewModel::usernameText(m_username); }
    const std::string& domainName() const { return m_domainName; }
    const std::string& domainUrl() const { return m_domainUrl; }
    bool allowsRestarting() const { return m_allowsRestarting; }

private:
    const std::optional<Username> m_username;
    const std::string m_domainName;
    const std::string m_domainUrl;
    const bool m_allowsRestarting;
    std::string m_password;
    std::weak_ptr<PasswordFlowDelegate> m_flowDelegate;
};

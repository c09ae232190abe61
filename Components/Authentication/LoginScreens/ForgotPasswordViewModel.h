// The forgot-password screen's state: who asks for the reset e-mail at which domain, and whether the
// request runs. The screen shows no error.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"

// Implemented by the login window's renderer. Queue: main.
class ForgotPasswordFlowDelegate {
public:
    virtual ~ForgotPasswordFlowDelegate() = default;
    virtual void sendResetEmail(LoginFormViewModel::Completion completion) = 0;
    virtual void cancelPasswordReset() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class ForgotPasswordViewModel final : public LoginFormViewModel, public std::enable_shared_from_this<ForgotPasswordViewModel> {
public:
    ForgotPasswordViewModel(std::optional<Username> username, std::string domainName, std::string domainUrl,
                            std::weak_ptr<ForgotPasswordFlowDelegate> flowDelegate);

    // Nothing while loading.
    void sendResetEmail();
    void cancel();

    std::string usernameText() const { return LoginFormViewModel::usernameText(m_username); }
    const std::string& domainName() const { return m_domainName; }
    const std::string& domainUrl() const { return m_domainUrl; }

private:
    const std::optional<Username> m_username;
    const std::string m_domainName;
    const std::string m_domainUrl;
    std::weak_ptr<ForgotPasswordFlowDelegate> m_flowDelegate;
};

// The user-name screen's state: the name typed so far (an e-mail address when it holds "@"), the error
// of the last attempt, and whether the check runs.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"

// Implemented by the login window's renderer. Queue: main.
class UsernameOrEmailFlowDelegate {
public:
    virtual ~UsernameOrEmailFlowDelegate() = default;
    // Records the name in the login and resumes it; the completion gets the error when the screen stays.
    virtual void continueLoginWithUsername(const Username& username, LoginFormViewModel::Completion completion) = 0;
    virtual void open(const std::string& url) = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class UsernameOrEmailViewModel final : public LoginFormViewModel, public std::enable_shared_from_this<UsernameOrEmailViewModel> {
public:
    UsernameOrEmailViewModel(std::optional<Username> username, std::optional<Error> error,
                             std::weak_ptr<UsernameOrEmailFlowDelegate> flowDelegate);

    // Typing: clears the error; the text is kept as typed (nothing trimmed).
    void updateUsername(const std::string& text);
    // Nothing while loading.
    void continueLogin();
    void openPrivacyPolicy(const std::string& url);

    const Username& username() const { return m_username; }
    std::string usernameText() const { return LoginFormViewModel::usernameText(m_username); }

private:
    Username m_username;
    std::weak_ptr<UsernameOrEmailFlowDelegate> m_flowDelegate;
};

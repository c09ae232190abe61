// The password page: the domain and the user, the password, continue, "Forgot password?", the privacy
// policy and, when the login may restart, another account.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/PasswordViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;
class LoginButtonView;

class PasswordViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "PasswordViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<PasswordViewModel> viewModel)>;
    PasswordViewController(std::shared_ptr<PasswordViewModel> viewModel, QWidget* parent = nullptr);
    void didAppear() override;

private:
    void setupAccessibility() override;
    void setupTexts() override;
    void didLoad() override;
    void continueAction();

    std::shared_ptr<PasswordViewModel> m_viewModel;
    QLabel* m_domainNameLabel;
    QLabel* m_domainUrlLabel;
    QLabel* m_usernameLabel;
    QLineEdit* m_passwordTextField;
    LoginButtonView* m_continueButton;
    QPushButton* m_privacyButton;
    QPushButton* m_differentAccountButton;
    QPushButton* m_forgotPasswordButton;
    QLabel* m_errorLabel;
};

// The user-name page: an e-mail address or user name, continue, and the privacy policy.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/UsernameOrEmailViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;
class LoginButtonView;

class UsernameOrEmailViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "UsernameOrEmailViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<UsernameOrEmailViewModel> viewModel)>;
    UsernameOrEmailViewController(std::shared_ptr<UsernameOrEmailViewModel> viewModel, QWidget* parent = nullptr);
    void didAppear() override;

private:
    void setupAccessibility() override;
    void setupTexts() override;
    void didLoad() override;
    void continueAction();

    std::shared_ptr<UsernameOrEmailViewModel> m_viewModel;
    QLineEdit* m_usernameOrEmailTextField;
    LoginButtonView* m_continueButton;
    QPushButton* m_privacyButton;
    QLabel* m_errorLabel;
};

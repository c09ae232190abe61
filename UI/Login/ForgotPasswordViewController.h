// The forgot-password page: confirms that a reset e-mail should be sent, or goes back.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/ForgotPasswordViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class QPushButton;
class LoginButtonView;

class ForgotPasswordViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ForgotPasswordViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<ForgotPasswordViewModel> viewModel)>;
    ForgotPasswordViewController(std::shared_ptr<ForgotPasswordViewModel> viewModel, QWidget* parent = nullptr);

private:
    void setupAccessibility() override;
    void setupTexts() override;
    void didLoad() override;

    std::shared_ptr<ForgotPasswordViewModel> m_viewModel;
    QLabel* m_domainNameLabel;
    QLabel* m_domainUrlLabel;
    QLabel* m_usernameLabel;
    QLabel* m_titleLabel;
    QLabel* m_infoLabel;
    LoginButtonView* m_continueButton;
    QPushButton* m_cancelButton;
};

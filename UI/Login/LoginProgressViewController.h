// The progress page: "Setting up your drive..." with a spinner while the drive is made; when that fails,
// the failure and a button that closes the window.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/LoginProgressViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class LoginButtonView;
class SpinnerView;

class LoginProgressViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "LoginProgressViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<LoginProgressViewModel> viewModel)>;
    LoginProgressViewController(std::shared_ptr<LoginProgressViewModel> viewModel, QWidget* parent = nullptr);

private:
    void setupAccessibility() override;
    void didLoad() override;

    std::shared_ptr<LoginProgressViewModel> m_viewModel;
    QLabel* m_messageLabel;
    SpinnerView* m_spinner;
    QLabel* m_failureLabel;
    LoginButtonView* m_closeButton;
};

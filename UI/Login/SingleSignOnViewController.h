// The single-sign-on page: the login goes on in the browser, which opens each time the page is shown
// and again on "Open Browser".
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/SingleSignOnViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class QPushButton;
class LoginButtonView;

class SingleSignOnViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SingleSignOnViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<SingleSignOnViewModel> viewModel)>;
    SingleSignOnViewController(std::shared_ptr<SingleSignOnViewModel> viewModel, QWidget* parent = nullptr);
    void didAppear() override;

private:
    void setupAccessibility() override;
    void setupTexts() override;
    void didLoad() override;

    std::shared_ptr<SingleSignOnViewModel> m_viewModel;
    QLabel* m_titleLabel;
    QLabel* m_domainNameLabel;
    QLabel* m_usernameLabel;
    LoginButtonView* m_openBrowserButton;
    QPushButton* m_loginWithDifferentAccountButton;
};

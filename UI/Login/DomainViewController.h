// The domain page: the domain address, with the service's base domain completed in grey after a bare
// name, continue, the privacy policy and, when the login may restart, another account.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/DomainViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class QPushButton;
class LoginButtonView;
class DomainTextField;

class DomainViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "DomainViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<DomainViewModel> viewModel)>;
    DomainViewController(std::shared_ptr<DomainViewModel> viewModel, QWidget* parent = nullptr);
    void didAppear() override;

private:
    void setupAccessibility() override;
    void setupTexts() override;
    void didLoad() override;
    void continueAction();
    void textDidChange();

    std::shared_ptr<DomainViewModel> m_viewModel;
    QLabel* m_usernameLabel;
    QLabel* m_promptLabel;
    DomainTextField* m_domainTextField;
    LoginButtonView* m_continueButton;
    QPushButton* m_privacyButton;
    QPushButton* m_differentAccountButton;
    QLabel* m_errorLabel;
};

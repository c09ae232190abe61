// The last page: the drive is connected; open its folder (which closes the window) or add another drive.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/DriveConnectedViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class QPushButton;
class LoginButtonView;

class DriveConnectedViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "DriveConnectedViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<DriveConnectedViewModel> viewModel)>;
    DriveConnectedViewController(std::shared_ptr<DriveConnectedViewModel> viewModel, QWidget* parent = nullptr);

private:
    void setupAccessibility() override;
    void setupTexts() override;
    void didLoad() override;

    std::shared_ptr<DriveConnectedViewModel> m_viewModel;
    QLabel* m_titleLabel;
    QLabel* m_domainNameLabel;
    QLabel* m_usernameLabel;
    QPushButton* m_addAnotherButton;
    LoginButtonView* m_openFolderButton;
};

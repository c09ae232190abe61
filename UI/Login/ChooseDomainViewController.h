// The choose-domain page: the domains found for the e-mail address, one per row; a click goes on with
// that domain.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/ChooseDomainViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QLabel;
class QListWidget;
class QPushButton;

class ChooseDomainViewController : public LoginBaseViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ChooseDomainViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<ChooseDomainViewModel> viewModel)>;
    ChooseDomainViewController(std::shared_ptr<ChooseDomainViewModel> viewModel, QWidget* parent = nullptr);
    static constexpr int kRowHeight = 40;

private:
    void setupAccessibility() override;
    void setupTexts() override;
    void didLoad() override;

    std::shared_ptr<ChooseDomainViewModel> m_viewModel;
    QLabel* m_emailLabel;
    QLabel* m_promptLabel;
    QListWidget* m_tableView;
    QPushButton* m_differentAccountButton;
};

// The root screen of the main user interface: the title with the "Upgrade available" button, the two tab
// buttons (home, settings) with the selection bar under the selected one, the more menu (about, sync on
// and off, the helpdesk's new features, exit) over the selected tab, and the status line of the sync
// status. Its model is plain C++ (MainTabBarViewModel); the status line refreshes on every change the
// model observes.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Presentation/ControllableViewController.h"

#include "Components/UIKit/Main/MainTabBarFlowControllerProtocol.h"
#include "Components/UIKit/Main/MainTabBarViewModel.h"

class QLabel;
class QMenu;
class QPushButton;
class StatusView;
class QStackedWidget;
class QToolButton;
class HomeViewController;
class QueueAlertCenter;
class OnboardingTipsCenter;
class MainTabBarButton;
class MainTabBarSelectionIndicator;
class Theme;

// Main queue only. Owns its model.
class MainTabBarViewController : public BaseViewController, public ControllableViewController {
public:
    static constexpr const char* kOwner = "MainTabBar";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "MainTabBarViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<MainTabBarViewModel>, QWidget*)>;
    static constexpr int kHomeTab = 0;
    static constexpr int kSettingsTab = 1;
    // Makes the settings tab's page under the given parent (the tab's page area owns it).
    using SettingsPageMaker = std::function<QWidget*(QWidget* parent)>;

    explicit MainTabBarViewController(std::shared_ptr<MainTabBarViewModel> viewModel, QWidget* parent = nullptr);

    // Animated: the selection bar slides under the tab (a click on a tab does).
    void selectTab(int index, bool animated = false);
    int selectedTab() const;
    // Re-reads the model's status (the model's observers call it).
    void refreshStatus();
    HomeViewController& home() const { return *m_home; }
    // Puts the maker's page in the settings tab in place of the one shown (a placeholder until the
    // application's services exist); the selected tab stays selected. An empty maker, or one that makes
    // nothing, changes nothing.
    void setSettingsPage(const SettingsPageMaker& maker);
    // The settings tab's page: the placeholder until setSettingsPage.
    QWidget* settingsPage() const { return m_settingsPage; }
    bool hasSettingsPage() const { return m_hasSettingsPage; }
    // The flow that answers the tab presses and the more menu's about item (held weakly; none: they
    // only select the tab, and the item does nothing).
    void setFlowDelegate(std::weak_ptr<MainTabBarFlowControllerProtocol> flowDelegate) { m_flowDelegate = std::move(flowDelegate); }
    // What makes the skipped-files screen over the tab bar (the tab bar owns what it makes); until it is
    // set the screen cannot be presented.
    void setSkippedFilesMaker(SettingsPageMaker maker);
    bool hasSkippedFilesMaker() const { return static_cast<bool>(m_skippedFilesMaker); }
    // Presents a new skipped-files screen over the tab bar, sliding up from the bottom; while one is
    // presented it stays and nothing else happens. Null without a maker.
    QWidget* showSkippedFiles();
    // The window's in-window alerts (toasts over the tabs and the screens presented over them).
    QueueAlertCenter& alertCenter() const { return *m_alertCenter; }
    // ControllableViewController: the tabs, the more menu, the page and the status line stop taking input
    // while a screen is presented over them.
    std::vector<QWidget*> controllableElements() const override { return ownElements(); }
    // The co-editing tips the tab bar offers (none: no tips). Its drives tip points at the settings tab
    // while the home tab is shown; shown on another tab it is settled at once and the drives page opens.
    void setOnboardingTipsCenter(std::shared_ptr<OnboardingTipsCenter> center);
    // Offers the drives tip (the tab bar's showing and every status refresh do).
    void offerDrivesTip();
    // The settings tab, whose drives page the flow then shows.
    void showDrives();
    // The skipped-files screen presented, or null (null already while it slides away).
    QWidget* skippedFiles() const { return isPresenting(m_skippedFiles.data()) ? m_skippedFiles.data() : nullptr; }

    // The more menu, its items made anew from the model's state each time it opens.
    QMenu& moreMenu() const { return *m_moreMenu; }
    void rebuildMoreMenu();
    StatusView& statusView() const { return *m_statusView; }
    // The upgrade button and its marker, shown exactly while a new version is available.
    QPushButton& updateButton() const { return *m_updateButton; }
    QWidget& updateIndicator() const { return *m_updateIndicator; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpdateVisible(bool visible);

    // The selection bar's fill and the tab and more buttons' highlight.
    void applyTheme(const Theme& theme);

    // Set once in the constructor.
    const std::shared_ptr<MainTabBarViewModel> m_viewModel;
    QStackedWidget* m_container;
    HomeViewController* m_home;
    QWidget* m_tabsRow;
    std::vector<MainTabBarButton*> m_tabButtons;
    MainTabBarButton* m_moreButton;
    MainTabBarSelectionIndicator* m_selectionIndicator;
    StatusView* m_statusView;
    QMenu* m_moreMenu;
    QPushButton* m_updateButton;
    QWidget* m_updateIndicator;
    QWidget* m_settingsPage = nullptr;       // owned by m_container
    bool m_hasSettingsPage = false;
    QueueAlertCenter* m_alertCenter = nullptr;  // a child object
    // Main queue only.
    std::shared_ptr<OnboardingTipsCenter> m_onboardingTipsCenter;
    std::weak_ptr<MainTabBarFlowControllerProtocol> m_flowDelegate;
    SettingsPageMaker m_skippedFilesMaker;
    QPointer<QWidget> m_skippedFiles;  // presented: a child, deleted once it is dismissed
    std::string m_loggedStatusText;
    std::string m_loggedStatusImage;
};

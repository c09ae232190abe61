// The root screen of the main user interface: the title, the two tab buttons (home, settings) over the
// selected tab, and the status line naming the drives and the sync status. Its model is plain C++
// (MainTabBarViewModel); the status line refreshes on every change the model observes.
#pragma once

#include <memory>

#include <QWidget>

#include "Components/UIKit/Main/MainTabBarViewModel.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class HomeViewController;
class AboutViewController;

// Main queue only. Owns its model.
class MainTabBarViewController : public QWidget {
public:
    static constexpr const char* kOwner = "MainTabBar";

    explicit MainTabBarViewController(std::shared_ptr<MainTabBarViewModel> viewModel, QWidget* parent = nullptr);

    void selectTab(int index);
    int selectedTab() const;
    // Re-reads the model's status (the model's observers call it).
    void refreshStatus();
    HomeViewController& home() const { return *m_home; }
    // The about window, built on first use and kept; shown and raised.
    AboutViewController& showAbout();

private:
    // Set once in the constructor.
    const std::shared_ptr<MainTabBarViewModel> m_viewModel;
    QStackedWidget* m_container;
    HomeViewController* m_home;
    std::vector<QToolButton*> m_tabButtons;
    QLabel* m_drivesLabel;
    QLabel* m_statusLabel;
    AboutViewController* m_about = nullptr;  // owned: a child window deleted with this view
};

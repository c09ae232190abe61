// The flow of the home tab: it fills the tab once the tab bar has it (the recents list over the home
// dependencies, whose skipped-files button follows the application's sync status and presents the skipped
// files through this flow unless the dependencies say otherwise, the search checks over the drives the main window names and the connection, their
// warnings in the main window's in-window alerts), forwards the tab's navigation requests to its parent,
// and lets the tab be left (a skipped-files screen over it is taken away first).
#pragma once

#include <functional>
#include <memory>

#include "Components/Recents/HomeDependencies.h"
#include "Components/UIKit/Main/ApplicationDependencies.h"
#include "Components/UIKit/Main/NavigationFlowControllerDelegate.h"
#include "UI/Kit/FlowController.h"
#include "UI/Main/Home/HomeViewController.h"

class MainTabBarDrivesSource;
class QueueAlertCenter;

// Main queue only. Owner: the main tab bar's flow, which is its delegate.
class HomeFlowController final : public FlowController<HomeViewController>,
                                 public NavigationFlowControllerDelegate,
                                 public std::enable_shared_from_this<HomeFlowController> {
public:
    // drivesSource: the drives the main window names (none: no drives).
    HomeFlowController(std::shared_ptr<const HomeDependencies> homeDependencies,
                       std::shared_ptr<ApplicationDependencies> applicationDependencies,
                       std::shared_ptr<MainTabBarDrivesSource> drivesSource);

    // The tab is there: the recents list and the search checks, whose warnings go to the alert centre
    // (which must outlive the tab: it is the tab bar's).
    void homeViewDidLoad(HomeViewController& homeViewController, QueueAlertCenter& alertCenter);
    // Runs the action once the tab may be left: at once, or after a skipped-files screen presented over
    // the tab is taken away.
    void prepareForTabSelection(std::function<void()> action);

    // The parent that switches the main window's content (held weakly; none: the requests do nothing).
    void setDelegate(std::weak_ptr<NavigationFlowControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // NavigationFlowControllerDelegate: passed on to the parent.
    void showDrives() override;
    void showSkippedFiles() override;

private:
    // Set once in the constructor.
    const std::shared_ptr<const HomeDependencies> m_homeDependencies;
    const std::shared_ptr<ApplicationDependencies> m_applicationDependencies;
    const std::shared_ptr<MainTabBarDrivesSource> m_drivesSource;
    // Main queue only.
    std::weak_ptr<NavigationFlowControllerDelegate> m_delegate;
};

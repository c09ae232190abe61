/*
 * Wires the home tab to its data and to its parent flow. When the tab has loaded, its recents list
 * is configured from a copy of the injected dependencies, then a search model is attached that
 * reads drive and connection state on demand. Connection observers tell that model when to
 * re-evaluate. Navigation requests travel the other way, from the tab through this flow to a
 * weakly held delegate.
 */
#include "UI/Main/Flows/HomeFlowController.h"

#include <QPointer>

#include "Components/UIKit/Main/MainTabBarDrivesSource.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "UI/Main/Alerts/QueueAlertCenter.h"
#include "UI/Main/Home/HomeViewModel.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"

namespace {

// The home tab's search checks, kept up to date with the connection for as long as the model lives (the
// drives' changes come through the main window's own observation).
class ObservingHomeViewModel final : public HomeViewModel {
public:
    using HomeViewModel::HomeViewModel;
    std::vector<ConnectionObservationTokenPtr> tokens;
};

}  // namespace

HomeFlowController::HomeFlowController(std::shared_ptr<const HomeDependencies> homeDependencies,
                                       std::shared_ptr<ApplicationDependencies> applicationDependencies,
                                       std::shared_ptr<MainTabBarDrivesSource> drivesSource)
    : m_homeDependencies(std::move(homeDependencies)),
      m_applicationDependencies(std::move(applicationDependencies)),
      m_drivesSource(std::move(drivesSource))
{
}

void HomeFlowController::homeViewDidLoad(HomeViewController& homeViewController, QueueAlertCenter& alertCenter)
{
    if (m_homeDependencies) {
        // Copied because the shared dependencies are const; the fallbacks below fill only gaps in
        // the copy, so values the dependencies already carry win.
        HomeDependencies home = *m_homeDependencies;
        if (!home.viewModel.syncStatusNotifier && m_applicationDependencies)
            home.viewModel.syncStatusNotifier = m_applicationDependencies->syncStatusNotifier();
        if (!home.viewModel.flow.showSkippedFiles)
            home.viewModel.flow.showSkippedFiles = [weakSelf = weak_from_this()] {
                if (auto self = weakSelf.lock())
                    self->showSkippedFiles();
            };
        homeViewController.configure(home);
    }
    // A model that is already there is kept, which also stops a second load from adding another
    // pair of observers.
    if (homeViewController.viewModel())
        return;
    auto drives = m_drivesSource;
    std::shared_ptr<OVConnectionMonitorProtocol> monitor =
        m_applicationDependencies ? m_applicationDependencies->connectionMonitor() : nullptr;
    if (!monitor)
        monitor = ConnectionMonitor::sharedInstance();
    // Evaluated anew on each call. With one unmounted and one mounted drive, both
    // hasConfiguredDrive and hasMountedDrive come out true; with no source, the loop runs over an
    // empty vector and both keep their defaults.
    auto facts = [drives, monitor] {
        HomeSearchFacts facts;
        for (const auto& drive : drives ? drives->configuredDrives() : std::vector<MainTabBarDrive>{}) {
            facts.hasConfiguredDrive = true;
            facts.hasMountedDrive = facts.hasMountedDrive || drive.mounted;
        }
        // The drives the window knows are reached directly whenever they are mounted.
        facts.hasDirectlyReachableDrive = facts.hasMountedDrive;
        facts.isSyncEnabled = monitor->isSyncEnabled();
        facts.hasInternetConnection = monitor->hasInternetConnection();
        return facts;
    };
    auto warn = [alerts = QPointer<QueueAlertCenter>(&alertCenter)](const std::string& text) {
        if (alerts)
            alerts->show({text, Alert::Kind::warning, Alert::kDefaultTimeout});
    };
    auto model = std::make_shared<ObservingHomeViewModel>(std::move(facts), std::move(warn));
    // Weak, since the model owns the tokens: a strong capture could keep the model alive through
    // its own observers.
    std::weak_ptr<HomeViewModel> weakModel = model;
    auto notify = [weakModel](const ConnectionStatus&) {
        if (auto model = weakModel.lock())
            model->notifySearchAvailabilityChanged();
    };
    model->tokens.push_back(monitor->observeInternetConnection(notify));
    model->tokens.push_back(monitor->observeSyncAvailability(notify));
    homeViewController.setViewModel(std::move(model));
}

void HomeFlowController::prepareForTabSelection(std::function<void()> action)
{
    // Without a container or content both pointers are null and compare equal, so the action
    // simply runs. A screen of another type on top is left in place, and the action still runs.
    QWidget* content = rootUIContainer() ? rootUIContainer()->contentViewController() : nullptr;
    QWidget* top = content ? BaseViewController::topmostPresentedViewController(*content) : nullptr;
    if (rootViewController() && top != content) {
        if (auto* skippedFiles = dynamic_cast<SkippedFilesViewController*>(top))
            skippedFiles->dismissSkippedFiles();
    }
    if (action)
        action();
}

void HomeFlowController::showDrives()
{
    if (auto delegate = m_delegate.lock())
        delegate->showDrives();
}

void HomeFlowController::showSkippedFiles()
{
    if (auto delegate = m_delegate.lock())
        delegate->showSkippedFiles();
}

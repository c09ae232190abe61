#include "App/StatusBar/AppUserInterface.h"

#include <cstdlib>
#include <fstream>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <set>

#include <QSystemTrayIcon>
#include <QTimer>

#include "App/Notifications/UserNotificationCenter.h"
#include "App/Notifications/UserNotificationCenterDelegate.h"
#include "App/OpenFile/OpenFileManagerSetup.h"
#include "App/Recents/MountRecentsFileSystemInteractor.h"
#include "App/Settings/AppSettingsPages.h"
#include "App/StatusBar/AppSyncSwitch.h"
#include "App/TestHarness/AccountsProviderMock.h"
#include "App/TestHarness/CloudConfigurationUpdatesNotifierMock.h"
#include "App/TestHarness/ConnectionMonitorMock.h"
#include "App/TestHarness/DKLocalizedNotificationsCoordinator.h"
#include "App/TestHarness/FileSystemInteractorMock.h"
#include "App/TestHarness/HarnessAlertCatalogue.h"
#include "App/TestHarness/HarnessNotificationCatalogue.h"
#include "App/TestHarness/IntegrationsProviderMock.h"
#include "App/TestHarness/NotificationWalkResponses.h"
#include "App/TestHarness/ScenarioSettingsPages.h"
#include "App/TestHarness/SyncStatusNotifierMock.h"
#include "App/TestHarness/ThumbnailProviderMock.h"
#include "App/TestHarness/UIActionRequesterMock.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Logger/Logger.h"
#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"
#include "Components/Authentication/TestHarness/LoginSessionsSupervisorMock.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "Components/Help/HelpAddresses.h"
#include "Components/Recents/DeferredRecentsProvider.h"
#include "Components/Recents/HomeDependencies.h"
#include "Components/Search/SearchLocation.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/UIKit/Main/MainFlowController.h"
#include "Components/UIKit/Main/MainTabBarViewModel.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesDependencies.h"
#include "Components/UIKit/TestHarness/RecentsFilesProviderMock.h"
#include "Components/UIKit/TestHarness/SkippedFilesProviderMock.h"
#include "Components/UIKit/StatusBar/OVSyncStatusNotifierProtocol.h"
#include "Components/UIKit/StatusBar/StatusBarItemImages.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"
#include "Components/UIKit/TestHarness/VersionUpdaterEngineMock.h"
#include "Components/UIKit/Updates/OVVersionUpdater.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/QtEventLoop.h"
#include "Platform/UI/SystemThemeObserver.h"
#include "Services/AnalyticsService/Analytics.h"
#include "UI/Collaboration/Windows/CollaborationWindowsForTesting.h"
#include "UI/Gallery/GalleryWindow.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/LoginScenarioWalk.h"
#include "UI/Login/QtLoginWindowRendererFactory.h"
#include "UI/Main/About/AboutViewController.h"
#include "UI/Main/About/AboutViewWindowController.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "UI/Main/Alerts/QueueAlertCenter.h"
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"
#include "UI/Main/Flows/AboutWireframe.h"
#include "UI/Main/Flows/MainTabBarFlowController.h"
#include "UI/Main/QtRootUIContainerFactory.h"
#include "UI/Search/SearchWindowsForTesting.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/StatusBar/OVStatusBarItem.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Main/Home/HomeViewModel.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Main/Onboarding/QtOnboardingPageWindows.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "UI/Search/SearchResultsViewController.h"
#include "UI/Search/SearchWindowPresenter.h"
#include "UI/Settings/Drives/ConfigureDrivePresenter.h"
#include "UI/Settings/Drives/DrivesSettingsTestWindows.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "UI/TestHarness/SettingsWindowHarness.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"
#include "UI/TestHarness/AlertWalk.h"
#include "UI/TestHarness/ScreenshotWalk.h"

namespace {


nlohmann::json bundleInfo()
{
    auto info = BuildInfo::mainBundleInfo();
    if (info.is_object() && !info.contains("CFBundleShortVersionString"))
        info["CFBundleShortVersionString"] = BuildInfo::appVersion();
    return info;
}

// The test harness's drive configurer: every label but "Taken" is free; saves succeed.
class DriveConfiguringMock final : public DriveConfiguring {
public:
    int validateLabel(const std::string& label) const override { return label == "Taken" ? 1 : 0; }
    std::optional<std::string> validateCloudStartPath(const std::string& path) const override { return path; }
    void save(const std::string&, const std::string&, std::function<void(Status)> completion) override { completion({}); }
};

bool harnessWindowRequested(const char* name)
{
    const char* windows = std::getenv("ORVANE_UI_WINDOWS");
    return windows && std::string(windows).find(name) != std::string::npos;
}

// The harness's steps over the application's own settings tab (its services' drives and preferences).
bool realSettingsTabRequested() { return harnessWindowRequested("settingsTab") || harnessWindowRequested("settingsTabPreferences"); }

// The harness's steps over any of the application's services: the main tab bar then names the services'
// drives too.
bool realServicesRequested()
{
    return realSettingsTabRequested() || harnessWindowRequested("homeSearch") || harnessWindowRequested("realSkippedFiles") ||
           harnessWindowRequested("daemonAlert");
}

// The screenshot walk's text of what the windows show: each visible window with an identifier, then each
// of its visible widgets with an identifier and its text (labels, buttons, fields, list rows), one a line.
void writeWidgetTexts(std::ostream& out, const QWidget& widget, int depth)
{
    if (!widget.isVisible())
        return;
    std::string text;
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text().toStdString();
    else if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text().toStdString();
    else if (auto* field = qobject_cast<const QLineEdit*>(&widget))
        text = field->text().toStdString();
    if (!widget.objectName().isEmpty() || !text.empty())
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << widget.objectName().toStdString() << ": " << text << "\n";
    if (auto* view = qobject_cast<const QAbstractItemView*>(&widget); view && view->model()) {
        auto* model = view->model();
        for (int row = 0; row < model->rowCount() && row < 50; ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                if (auto value = model->index(row, column).data().toString(); !value.isEmpty())
                    out << std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') << "row " << row << ": " << value.toStdString() << "\n";
    }
    for (auto* child : widget.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        writeWidgetTexts(out, *child, depth + 1);
}

void writeWindowTexts(const std::filesystem::path& file)
{
    std::ofstream out(file);
    for (auto* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->objectName().isEmpty())
            writeWidgetTexts(out, *window, 0);
}

std::vector<MainTabBarViewController*> shownTabBars()
{
    std::vector<MainTabBarViewController*> found;
    for (auto* window : QApplication::topLevelWidgets())
        for (auto* widget : window->findChildren<QWidget*>(QString::fromStdString(AccessibilityIdentifier::make(MainTabBarViewController::kOwner, "View"))))
            if (auto* tabBar = dynamic_cast<MainTabBarViewController*>(widget))
                found.push_back(tabBar);
    return found;
}

// The home tab's drives to choose from: the settings tab, which opens on its Drives page.
void showDrivesToChooseFrom()
{
    for (auto* tabBar : shownTabBars())
        tabBar->selectTab(MainTabBarViewController::kSettingsTab);
}

}  // namespace

std::shared_ptr<AppUserInterface> AppUserInterface::createIfAvailable(std::function<void()> terminate)
{
    if (!QtEventLoop::isActive())
        return nullptr;
    return std::shared_ptr<AppUserInterface>(new AppUserInterface(std::move(terminate)));
}

AppUserInterface::AppUserInterface(std::function<void()> terminate)
    : m_terminate(std::move(terminate)),
      m_versionUpdater(OVVersionUpdater::withMainBundle()),
      m_alertDisplay(std::make_shared<DialogAlertDisplay>()),
      m_recentsProvider(std::make_shared<DeferredRecentsProvider>())
{
}

AppUserInterface::~AppUserInterface() = default;

void AppUserInterface::setupStatusBarItem()
{
    if (m_statusBarItem)
        return;
    SystemThemeObserver::shared()->setBusErrorHandler(
        [](const Error& error) { Logger::sharedLogger()->info(error.message); });
    m_statusBarItem = OVStatusBarItem::create(m_versionUpdater, ConnectionMonitor::sharedInstance(),
                                              SystemThemeObserver::shared(), bundleInfo());
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    m_statusBarItem->setOnClickBlock([weakSelf] {
        if (auto self = weakSelf.lock())
            self->cyclePopoverMenuVisibility();
    });
}

void AppUserInterface::cyclePopoverMenuVisibility()
{
    if (!m_mainFlowController)
        return;
    if (m_mainFlowController->isShowingUI())
        m_mainFlowController->hideUI();
    else
        m_mainFlowController->showUI(m_statusBarItem ? m_statusBarItem->statusItemView() : nullptr, true);
}

void AppUserInterface::closeMainUserInterface()
{
    if (m_mainTabBarFlowController)
        m_mainTabBarFlowController->close();
}

void AppUserInterface::showMainUserInterface()
{
    if (!m_mainFlowController) {
        Logger::sharedLogger()->info("Asked to show the main user interface before it exists; nothing opens");
        return;
    }
    // Also when it shows already: showing raises it and gives it the focus.
    m_mainFlowController->showUI(m_statusBarItem ? m_statusBarItem->statusItemView() : nullptr, true);
}

void AppUserInterface::setupSyncStatusUpdates(const std::shared_ptr<OVSyncStatusNotifierProtocol>& notifier)
{
    if (!notifier)
        return;
    m_syncStatusNotifier = notifier;
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    m_syncStatusToken = notifier->registerWithBlock([weakSelf](const SyncStatusInfo& info) {
        DispatchQueue::main()->async([weakSelf, info] {
            if (auto self = weakSelf.lock())
                self->applySyncStatus(info.status, info.newSkippedFiles, info.statusDescription);
        });
    });
}

void AppUserInterface::applySyncStatus(int status, int newSkippedFiles, const std::string& description)
{
    if (!m_statusBarItem)
        return;
    if (auto state = StatusBarItemImages::viewStateForSyncStatus({status, description, newSkippedFiles}))
        m_statusBarItem->setItemViewState(*state);
    m_statusBarItem->setTooltipInfoText(description);
}

void AppUserInterface::setupMainUI(std::shared_ptr<OVLaunchContext> launchContext)
{
    if (m_mainFlowController)
        return;
    bool trayHost = QSystemTrayIcon::isSystemTrayAvailable();
    auto dependencies = std::make_shared<ApplicationDependencies>(
        std::move(launchContext), OVURLOpener::defaultOpener(),
        m_syncStatusNotifier ? m_syncStatusNotifier : std::make_shared<OVNullSyncStatusNotifier>(), ConnectionMonitor::sharedInstance());
    m_tabBarDrivesSource = m_drivesSource;
    auto tabBarModel = std::make_shared<MainTabBarViewModel>(m_drivesSource, dependencies->syncStatusNotifier());
    tabBarModel->setVersionUpdater(m_versionUpdater);
    tabBarModel->setSyncSwitch(m_syncSwitch);
    // Each switch the user makes in the main window goes into the usage report.
    tabBarModel->setOnSyncSwitched(
        [](bool enabled, int source) { Analytics::sharedInstance().fire(AppSyncSwitch::analyticsEvent(enabled, source)); });
    // Without a tray host the main window is the user's only way into the application: the flows'
    // closes (About, the helpdesk pages) leave it open then.
    m_mainTabBarFlowController = makeMainTabBarFlowController(
        m_versionUpdater, dependencies, m_homeDependencies ? m_homeDependencies : applicationHomeDependencies(), m_thumbnailProvider, true,
        [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    tabBarModel->setShellActions(m_mainTabBarFlowController->shellActions());
    const char* uiTests = std::getenv("ui_tests");
    tabBarModel->setUITestsVariable(uiTests ? std::optional<std::string>(uiTests) : std::nullopt);
    m_mainFlowController = std::make_shared<MainFlowController>(trayHost ? MainUIMode::popover : MainUIMode::window,
                                                                m_versionUpdater, dependencies,
                                                                attachingContainerFactory(tabBarModel));
    if (!m_statusBarItem)
        return;
    m_mainFlowController->updateAnchorViewWithView(m_statusBarItem->statusItemView());
    std::weak_ptr<OVStatusBarItem> weakItem = m_statusBarItem;
    m_mainFlowController->setOnPopoverWillAppear([weakItem] {
        if (auto item = weakItem.lock())
            item->highlight(true);
    });
    m_mainFlowController->setOnPopoverWillDisappear([weakItem] {
        if (auto item = weakItem.lock())
            item->highlight(false);
    });
    if (!trayHost) {
        Logger::sharedLogger()->info("No tray host; the main window opens at start");
        m_mainFlowController->showUI(nullptr, false);
    }
}

void AppUserInterface::setupOnboarding(std::shared_ptr<OnboardingPagesStorage> storage)
{
    m_onboardingFlowController = OnboardingFlowController::create(QtOnboardingPageWindows::flowParts(m_versionUpdater->shortVersion()),
                                                                  OnboardingPageGroupId::collaboration, std::move(storage), nullptr);
}

void AppUserInterface::setupOnboardingForTesting(const std::shared_ptr<OnboardingPagesStorage>& storage)
{
    // The first page group the scenario offers; asked for by name ("onboarding"), the tutorial even when
    // the scenario offers none.
    std::optional<OnboardingPageGroupId> group;
    for (auto offered : {OnboardingPageGroupId::collaboration, OnboardingPageGroupId::collaborationTutorial})
        if (!group && storage->settingsFor(offered)->enabled)
            group = offered;
    if (!group && harnessWindowRequested("onboarding")) {
        group = OnboardingPageGroupId::collaborationTutorial;
        storage->set(std::make_shared<OnboardingSettings>(OnboardingSettings{true, std::chrono::system_clock::now(), 0, std::string()}),
                     *group);
    }
    m_onboardingFlowController =
        OnboardingFlowController::create(QtOnboardingPageWindows::flowParts(m_versionUpdater->shortVersion()),
                                         group.value_or(OnboardingPageGroupId::collaboration), storage, nullptr);
}

void AppUserInterface::setupMainUIForTesting(std::shared_ptr<OVLaunchContext> launchContext)
{
    auto scenario = Scenario::makeFrom(Scenario::processEnvironment());
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, scenario, launchContext = std::move(launchContext)] {
        auto self = weakSelf.lock();
        if (!self || self->m_mainFlowController)
            return;
        self->m_scenario = scenario;
        // The onboarding tips the scenario switches on, one store for every window of the run.
        self->m_tipsStorage = OnboardingScenarios::makeTipsStorage(*scenario);
        self->m_tabBarTips = OnboardingTipsCenter::create(self->m_tipsStorage, std::make_shared<QtOnboardingTipPresenter>());
        auto versionUpdater = OVVersionUpdater::withMainBundle();
        versionUpdater->setEngine(std::make_shared<VersionUpdaterEngineMock>(scenario));
        versionUpdater->notifyCheckFinishedWithVersionAvailable(scenario->updateAvailable());
        // The connection and the sync status follow the scenario, and its timed steps, on the main queue.
        auto connectionMonitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
        self->m_connectionMonitor = connectionMonitor;
        auto syncStatusNotifier = SyncStatusNotifierMock::create(connectionMonitor);
        self->m_cloudConfiguration = CloudConfigurationUpdatesNotifierMock::create(*scenario);
        const ScenarioScheduler onMainQueue = [](std::chrono::milliseconds delay, std::function<void()> block) {
            DispatchQueue::main()->after(delay, std::move(block));
        };
        connectionMonitor->scheduleSteps(onMainQueue);
        self->m_cloudConfiguration->scheduleSteps(onMainQueue);
        auto dependencies = std::make_shared<ApplicationDependencies>(launchContext, OVURLOpener::defaultOpener(), syncStatusNotifier,
                                                                      connectionMonitor);
        // The scenario's drives, as the settings tab's pages list and change them, and as the tab bar names them.
        auto drivesWorld = DriveProviderMock::make(*scenario->drivesScenario());
        const auto& scenarioDrives = drivesWorld;
        // Logins in the login windows over the scenario's login answers; a completed one adds a drive to the world.
        self->m_loginSessions = LoginSessionsSupervisorMock::create(
            QtLoginWindowRendererFactory::createIfAvailable(),
            {scenario->loginScenario(),
             [connectionMonitor] { return connectionMonitor->statusInfo().connected(); }},
            drivesWorld->driveCreator(), drivesWorld->driveReauthenticator());
        std::weak_ptr<LoginSessionsSupervisorMock> loginSessions = self->m_loginSessions;
        std::shared_ptr<MainTabBarDrivesSource> drivesSource = self->m_drivesSource;
        if (!realServicesRequested())
            drivesSource = scenarioDrives;
        self->m_tabBarDrivesSource = drivesSource;
        auto tabBarModel = std::make_shared<MainTabBarViewModel>(drivesSource, dependencies->syncStatusNotifier());
        tabBarModel->setVersionUpdater(versionUpdater);
        const char* uiTests = std::getenv("ui_tests");
        tabBarModel->setUITestsVariable(uiTests ? std::optional<std::string>(uiTests) : std::nullopt);
        // The file lists' rows show their kind's icon, never a preview.
        auto thumbnails = std::make_shared<ThumbnailProviderMock>(*scenario);
        // The recents list shows the scenario's entries.
        auto home = std::make_shared<HomeDependencies>();
        home->recentsProvider = std::make_shared<RecentsFilesProviderMock>(scenario);
        home->thumbnailProvider = thumbnails;
        home->viewModel.connectionMonitor = dependencies->connectionMonitor();
        // The scenario's onboarding pages, which the co-editing tutorial and the onboarding window read.
        self->m_onboardingPagesStorage = OnboardingScenarios::makePagesStorage(*scenario, versionUpdater->shortVersion());
        // Its files exist as the scenario's co-editing says; opening one runs the co-editing flow of an
        // open-file manager over the scenario's mocks and drives (never registered with the desktop's
        // defaults); a missing one is the application's alert. Sharing is never answered.
        auto openFileSetup = OpenFileManagerSetup::forTesting(
            scenario, [scenarioDrives] { return scenarioDrives->mountedDrives(); }, connectionMonitor, self->m_tipsStorage);
        openFileSetup.onboardingPagesStorage = self->m_onboardingPagesStorage;
        auto openFileManager = openFileSetup.make();
        auto fileSystemInteractor = std::make_shared<FileSystemInteractorMock>(*scenario, std::move(openFileManager));
        self->m_fileSystemInteractor = fileSystemInteractor;
        home->viewModel.fileSystemInteractor = fileSystemInteractor;
        home->viewModel.uiActionsRequester = std::make_shared<UIActionRequesterMock>();
        home->viewModel.flow.showErrorAlert = self->errorAlertPresenter();
        home->viewModel.flow.startConnectingDrive = [loginSessions] {
            if (auto sessions = loginSessions.lock())
                sessions->startNewDriveLoginSession();
        };
        // "Connect drive": the one scenario drive connected in the drives world, else its drives to choose from.
        home->viewModel.flow.configuredDrives = [scenarioDrives] {
            auto drives = scenarioDrives->drives(false);
            return std::vector<std::shared_ptr<const Drive>>(drives.begin(), drives.end());
        };
        home->viewModel.flow.connectDrive = [drivesWorld, scenarioDrives](const std::shared_ptr<const Drive>& drive) {
            for (const auto& configured : scenarioDrives->drives(false))
                if (drive && configured->driveID() == drive->driveID())
                    return drivesWorld->connector()->connect(configured, [](bool, std::optional<Error>) {});
        };
        home->viewModel.flow.showDrivesList = showDrivesToChooseFrom;
        self->m_mainTabBarFlowController = self->makeMainTabBarFlowController(versionUpdater, dependencies, home, thumbnails, false);
        tabBarModel->setShellActions(self->m_mainTabBarFlowController->shellActions());
        self->m_mainFlowController = std::make_shared<MainFlowController>(
            MainUIMode::window, versionUpdater, dependencies, self->attachingContainerFactory(tabBarModel));
        self->m_mainFlowController->showUI(nullptr, false);
        // The settings tab over the scenario, unless a step asks for the one over the services.
        if (!realSettingsTabRequested()) {
            self->m_settingsPages = ScenarioSettingsPages::make(
                *scenario, {connectionMonitor, self->m_cloudConfiguration, self->m_tabBarTips, self->m_alertDisplay,
                            [weakSelf] {
                                if (auto shown = weakSelf.lock())
                                    shown->closeMainUserInterface();
                            },
                            drivesWorld,
                            [integrations = std::make_shared<IntegrationsProviderMock>(scenario)](const Drive& drive) {
                                return integrations->integrationsForDrive(drive);
                            },
                            nullptr, fileSystemInteractor},
                {self->m_loginSessions, std::make_shared<AccountsProviderMock>(*scenario)});
            self->attachToTabBars();
            if (harnessWindowRequested("scenarioSettings"))
                for (auto* tabBar : shownTabBars())
                    tabBar->selectTab(MainTabBarViewController::kSettingsTab);
        }
        // The search window over the scenario's answers and the drives world's mounted drives, unless a step asks for the
        // one over the services, or the harness's search windows hold the home tab's field.
        if (!harnessWindowRequested("homeSearch") && !harnessWindowRequested("search")) {
            auto drives = [scenarioDrives] { return scenarioDrives->mountedDrives(); };
            auto makeWindow = SearchWindowsForTesting::windowFactory(
                scenario, std::move(drives),
                {[connectionMonitor] { return connectionMonitor->hasInternetConnection(); },
                 [connectionMonitor] { return connectionMonitor->isSyncEnabled(); }});
            self->m_searchPresenter = std::make_unique<SearchWindowPresenter>([makeWindow, thumbnails] {
                auto window = makeWindow();
                if (window)
                    window->setThumbnailProvider(thumbnails);
                return window;
            });
            self->attachToTabBars();
            if (harnessWindowRequested("scenarioSearch"))
                // As a user would: a click on the home tab's field, the text typed into it, then Return; once
                // listed, a second text typed over the first, then Return.
                for (auto* tabBar : shownTabBars()) {
                    tabBar->home().activateSearch();
                    self->m_homeSearchesForTesting.push_back(SearchWindowsForTesting::searchInTurn(tabBar->home(), {"plan", "welcome"}));
                }
        }
        self->runHarnessSteps();  // the steps whose services came before the main window
        if (const char* gallery = std::getenv("ORVANE_UI_GALLERY"); gallery && std::string(gallery) == "1") {
            self->m_gallery = std::make_unique<GalleryWindow>();
            self->m_gallery->show();
        }
        // The tab bar's co-editing tip over the test run's tips (the scenario's).
        if (harnessWindowRequested("tabBarTip")) {
            for (auto* tabBar : shownTabBars())
                tabBar->setOnboardingTipsCenter(self->m_tabBarTips);
        }
        if (harnessWindowRequested("configureDrive")) {
            // As the drives page opens it: slid up over the main window's top-most screen.
            self->m_configureDrive = std::make_shared<ConfigureDrivePresenter>(
                [](const std::shared_ptr<Drive>&) -> std::shared_ptr<DriveConfiguring> { return std::make_shared<DriveConfiguringMock>(); },
                self->m_alertDisplay);
            self->m_configureDrive->setHost([]() -> QWidget* {
                auto tabBars = shownTabBars();
                return tabBars.empty() ? nullptr : tabBars.front();
            });
            self->m_configureDrive->present(Drive::make("Demo", "demo-drive", "/tmp/Orvane/Demo", "", "ann.lee", "demo.example.com",
                                                        "demo.example.com", "device-1", "/", 1),
                                            true);
        }
        if (harnessWindowRequested("about")) {
            self->m_about = AboutWireframe().instantiator().instantiate<AboutViewWindowController>();
            if (auto* content = dynamic_cast<AboutViewController*>(self->m_about->contentViewController()))
                content->configure(AboutViewModel::create(versionUpdater), ThemeProvider::shared());
            self->m_about->show();
        }
        if (const char* windows = std::getenv("ORVANE_UI_WINDOWS"))
            self->m_settingsWindows = SettingsWindowHarness::makeWindows(
                windows, *scenario,
                [accounts = std::make_shared<AccountsProviderMock>(*scenario)] { return !accounts->accounts().empty(); });
        if (harnessWindowRequested("search"))
            self->m_searchWindows = std::make_unique<SearchWindowsForTesting>(scenario, harnessWindowRequested("searchStates"));
        if (harnessWindowRequested("collaboration"))
            self->m_collaborationWindows = std::make_unique<CollaborationWindowsForTesting>(scenario->collaborationScenario()->encode(), scenario);
        if (harnessWindowRequested("drives") || harnessWindowRequested("offlineFolders")) {
            self->m_drivesSettings = std::make_unique<DrivesSettingsTestWindows>(
                scenario->drivesScenario()->encode(), scenario->offlineFoldersScenario()->encode(), self->m_alertDisplay,
                launchContext && launchContext->testModeEnabled(), self->m_tipsStorage, self->m_fileSystemInteractor);
            if (harnessWindowRequested("drives"))
                self->m_drivesSettings->show(DrivesSettingsTestWindows::Page::drives);
            if (harnessWindowRequested("offlineFolders"))
                self->m_drivesSettings->show(DrivesSettingsTestWindows::Page::offlineFolders);
        }
        // The skipped-files screen lists the scenario's skips; the services' only for "realSkippedFiles".
        if (!harnessWindowRequested("realSkippedFiles")) {
            auto mock = std::make_shared<SkippedFilesProviderMock>(*scenario);
            auto skipped = std::make_shared<SkippedFilesDependencies>();
            skipped->skippedFilesProvider = mock;
            skipped->skippedFilesManager = mock;
            skipped->uploadingFilesMigrator = mock;
            skipped->thumbnailProvider = thumbnails;
            self->setSkippedFilesDependenciesOnMainQueue(skipped);
        }
        if (harnessWindowRequested("skippedFiles")) {
            for (auto* tabBar : shownTabBars())
                if (auto* screen = dynamic_cast<SkippedFilesViewController*>(tabBar->showSkippedFiles());
                    screen && (harnessWindowRequested("skippedFilesConfirmation") || harnessWindowRequested("skippedFilesMove")))
                    DispatchQueue::main()->async([screen = QPointer<SkippedFilesViewController>(screen)] {
                        // As a user would: the first row's cancel-upload item, once the list is there, and
                        // with "skippedFilesMove" the confirmation's Continue.
                        if (!screen)
                            return;
                        for (int row = 0; row < screen->dataSource()->numberOfRows(); ++row)
                            if (auto menu = screen->contextMenu(row)) {
                                if (auto* ignore = menu->findChild<QAction*>("SkippedFilesView-Menu-Ignore"))
                                    ignore->trigger();
                                break;
                            }
                        if (auto* box = screen->confirmation(); box && harnessWindowRequested("skippedFilesMove"))
                            if (auto* confirm = box->findChild<QAbstractButton*>("SkippedFilesView-ConfirmationContinue"))
                                confirm->click();
                    });
        }
        if (harnessWindowRequested("login"))
            self->m_loginWalk = std::make_unique<LoginScenarioWalk>(*scenario->loginScenario());
        // The windows' screenshots once the scenario's alert walk (if any) is over.
        self->runAlertAndNotificationWalks([weakSelf] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The onboarding last, over the scenario's store.
            self->setupOnboardingForTesting(self->m_onboardingPagesStorage);
            auto folder = ScreenshotWalk::folderFromEnvironment();
            if (!folder)
                return;
            // The tray icon as it shows when the images are written: the appearance may arrive meanwhile.
            auto statusImage = [weakSelf]() -> std::optional<StatusItemPicture> {
                auto self = weakSelf.lock();
                if (!self || !self->m_statusBarItem)
                    return std::nullopt;
                bool dark = SystemThemeObserver::shared()->appearance() == SystemAppearance::dark;
                return StatusItemPicture{self->m_statusBarItem->trayIcon().icon(), std::string(dark ? "dark" : "light")};
            };
            // The steps over the real services: their windows' texts are written too.
            const bool realWindows = harnessWindowRequested("settingsTab") || harnessWindowRequested("homeSearch") ||
                                     harnessWindowRequested("realSkippedFiles") || harnessWindowRequested("daemonAlert");
            auto walk = [weakSelf, folder = *folder, statusImage, realWindows] {
                ScreenshotWalk::start(
                    folder, statusImage,
                    [weakSelf, folder, realWindows](int written) {
                        if (realWindows)
                            writeWindowTexts(folder / "window-texts.txt");
                        if (auto self = weakSelf.lock(); self && self->m_terminate)
                            self->m_terminate();
                    },
                    std::chrono::milliseconds(1000),
                    // What the steps show comes later: the services (set after the main window), a daemon's
                    // report, the search windows' loaded lists and tooltip.
                    [weakSelf] {
                        auto self = weakSelf.lock();
                        return !self || self->harnessWindowsReady();
                    });
            };
            if (!self->m_loginWalk)
                return walk();
            // The login windows are taken once the two-factor page's load ended (at most a minute: the web
            // engine starts slowly on a loaded machine).
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            auto poll = std::make_shared<std::function<void()>>();
            *poll = [weakSelf, walk, deadline, weakPoll = std::weak_ptr<std::function<void()>>(poll)] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                if (self->m_loginWalk->pagesLoaded() || std::chrono::steady_clock::now() >= deadline)
                    return walk();
                if (auto next = weakPoll.lock())
                    QTimer::singleShot(200, qApp, [next] { (*next)(); });
            };
            self->m_loginWalkPoll = poll;
            (*poll)();
        });
    });
}

void AppUserInterface::runAlertAndNotificationWalks(std::function<void()> next)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    auto notifications = [weakSelf, next = std::move(next)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (self->m_scenario && self->m_scenario->generateAllNotifications())
            self->startNotificationWalk();
        if (next)
            next();
    };
    if (!m_scenario || !m_scenario->generateAllAlerts())
        return notifications();
    std::vector<AlertWalk::Step> steps;
    for (auto& entry : HarnessAlertCatalogue::alerts())
        steps.push_back({std::move(entry.label), std::move(entry.message), entry.group});
    std::optional<std::filesystem::path> folder;
    if (auto screenshots = ScreenshotWalk::folderFromEnvironment())
        folder = *screenshots / "alerts";
    m_alertWalk = std::make_unique<AlertWalk>(*m_alertDisplay, std::move(steps), std::move(folder),
                                              [notifications](const std::vector<AlertWalk::Shown>& shown) {
                                                  Logger::sharedLogger()->info("Alert walk finished", {{"count", shown.size()}});
                                                  // Later: the walk's last step is still on the stack.
                                                  DispatchQueue::main()->async(notifications);
                                              });
    m_alertWalk->start();
}

void AppUserInterface::startNotificationWalk()
{
    std::vector<UserNotification> list;
    for (auto& entry : HarnessNotificationCatalogue::notifications())
        list.push_back(std::move(entry.notification));
    // Each post waits for the notification service's answer: off the main queue, one at a time.
    auto postQueue = DispatchQueue::createSerial("com.orvane.harness.notifications");
    m_notificationsCoordinator = DKLocalizedNotificationsCoordinator::create(
        std::move(list),
        [postQueue](const UserNotification& notification) {
            postQueue->async([notification] { UserNotificationCenter::sharedInstance()->scheduleNotification(notification); });
        },
        [](std::chrono::milliseconds delay, std::function<void()> block) { DispatchQueue::main()->after(delay, std::move(block)); });
    m_notificationResponses = std::make_shared<NotificationWalkResponses>(m_notificationsCoordinator);
    UserNotificationCenter::sharedInstance()->setDelegate(m_notificationResponses);
    m_notificationsCoordinator->start();
}

void AppUserInterface::setRecentsProvider(std::shared_ptr<Provider<RecentsEntry>> provider)
{
    m_recentsProvider->setTarget(std::move(provider));
}

std::shared_ptr<const HomeDependencies> AppUserInterface::applicationHomeDependencies()
{
    auto home = std::make_shared<HomeDependencies>();
    home->recentsProvider = m_recentsProvider;
    home->viewModel.fileSystemInteractor = std::make_shared<MountRecentsFileSystemInteractor>();
    home->viewModel.connectionMonitor = ConnectionMonitor::sharedInstance();
    home->thumbnailProvider = m_thumbnailProvider;
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    auto& flow = home->viewModel.flow;
    flow.showErrorAlert = errorAlertPresenter();
    flow.openURL = [](const std::string& url) { OVURLOpener::defaultOpener()->open(url, nullptr, nullptr); };
    flow.finish = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->closeMainUserInterface();
    };
    // The placeholders' buttons: "Add a drive" signs a new drive in (not while sync is off), "Connect
    // drive" connects the one configured drive, or shows the drives to choose from.
    flow.startConnectingDrive = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!ConnectionMonitor::sharedInstance()->isSyncEnabled()) {
            self->presentAlert(DrivesStrings::addDriveSyncDisabledError(), MessageProvider::AlertStyle::warning);
            return;
        }
        if (self->m_homeDriveActions.startNewDriveLogin)
            self->m_homeDriveActions.startNewDriveLogin();
    };
    flow.configuredDrives = [weakSelf] {
        auto self = weakSelf.lock();
        return self && self->m_homeDriveActions.configuredDrives ? self->m_homeDriveActions.configuredDrives()
                                                                 : std::vector<std::shared_ptr<const Drive>>{};
    };
    flow.connectDrive = [weakSelf](const std::shared_ptr<const Drive>& drive) {
        if (auto self = weakSelf.lock(); self && self->m_homeDriveActions.connectDrive)
            self->m_homeDriveActions.connectDrive(drive);
    };
    flow.showDrivesList = showDrivesToChooseFrom;
    return home;
}

void AppUserInterface::presentAlert(const std::string& text, MessageProvider::AlertStyle style)
{
    MessageProvider message;
    message.messageText = text;
    message.alertStyle = style;
    message.addButtonWithTitle(GenericStrings::ok());
    m_alertDisplay->present(message, {});
}

std::function<void(const std::string& text)> AppUserInterface::errorAlertPresenter()
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    return [weakSelf](const std::string& text) {
        if (auto self = weakSelf.lock())
            self->presentAlert(text, MessageProvider::AlertStyle::critical);
    };
}

void AppUserInterface::setHomeDriveActions(HomeDriveActions actions)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, actions = std::move(actions)]() mutable {
        if (auto self = weakSelf.lock())
            self->m_homeDriveActions = std::move(actions);
    });
}

void AppUserInterface::setHomeDependencies(std::shared_ptr<const HomeDependencies> dependencies)
{
    m_homeDependencies = std::move(dependencies);
}

void AppUserInterface::setDrivesSource(std::shared_ptr<MainTabBarDrivesSource> drivesSource)
{
    m_drivesSource = std::move(drivesSource);
}

void AppUserInterface::setThumbnailProvider(std::shared_ptr<OVThumbnailsProvider> thumbnailProvider)
{
    m_thumbnailProvider = std::move(thumbnailProvider);
}

void AppUserInterface::showManageOfflineFolders()
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->m_mainFlowController)
            return;
        self->m_mainFlowController->showManageOfflineFoldersInUIFrom(self->m_statusBarItem ? self->m_statusBarItem->statusItemView() : nullptr);
        // The user interface opens on the flow's next turn; the page is selected after that.
        DispatchQueue::main()->async([weakSelf] {
            if (auto self = weakSelf.lock(); self && self->m_mainTabBarFlowController)
                self->m_mainTabBarFlowController->showManageOfflineFolders();
        });
    });
}

void AppUserInterface::showSkippedFiles()
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->m_mainFlowController)
            return;
        self->m_mainFlowController->showsSkippedInUIFrom(self->m_statusBarItem ? self->m_statusBarItem->statusItemView() : nullptr);
        // The user interface opens on the flow's next turn; the screen goes over its tab bar after that.
        DispatchQueue::main()->async([weakSelf] {
            if (auto self = weakSelf.lock(); self && self->m_mainTabBarFlowController)
                self->m_mainTabBarFlowController->showSkippedFiles();
        });
    });
}

void AppUserInterface::setSkippedFilesDependencies(std::shared_ptr<const SkippedFilesDependencies> dependencies)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, dependencies = std::move(dependencies)] {
        auto self = weakSelf.lock();
        if (!self || !dependencies || (self->m_scenario && !harnessWindowRequested("realSkippedFiles")))
            return;  // the test harness keeps its scenario's skips
        self->setSkippedFilesDependenciesOnMainQueue(dependencies);
        self->runHarnessSteps();
    });
}

void AppUserInterface::setSkippedFilesDependenciesOnMainQueue(std::shared_ptr<const SkippedFilesDependencies> dependencies)
{
    m_skippedFilesDependencies = dependencies;
    if (m_mainTabBarFlowController)
        m_mainTabBarFlowController->setSkippedFilesDependencies(std::move(dependencies));
}

std::shared_ptr<AlertDisplay> AppUserInterface::alertDisplay() const { return m_alertDisplay; }

const std::shared_ptr<OVVersionUpdater>& AppUserInterface::versionUpdater() const { return m_versionUpdater; }

const std::shared_ptr<OVStatusBarItem>& AppUserInterface::statusBarItem() const { return m_statusBarItem; }

const std::shared_ptr<MainFlowController>& AppUserInterface::mainFlowController() const { return m_mainFlowController; }

std::shared_ptr<MainTabBarFlowController> AppUserInterface::makeMainTabBarFlowController(
    std::shared_ptr<OVVersionUpdater> versionUpdater, std::shared_ptr<ApplicationDependencies> dependencies,
    std::shared_ptr<const HomeDependencies> homeDependencies, std::shared_ptr<OVThumbnailsProvider> thumbnails, bool usageEvents,
    std::function<bool()> trayHostAvailable)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    MainTabBarFlowController::Dependencies flow;
    flow.versionUpdater = std::move(versionUpdater);
    flow.applicationDependencies = std::move(dependencies);
    flow.homeDependencies = std::move(homeDependencies);
    flow.drivesSource = m_tabBarDrivesSource;
    flow.thumbnailsProvider = std::move(thumbnails);
    flow.systemAlerts = m_alertDisplay;
    flow.terminate = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->m_quit)
            self->m_quit();
    };
    if (usageEvents)
        flow.sendHomeTabPressedEvent = [](ActionSource source) {
            Analytics::sharedInstance().fire(std::make_shared<HomeTabPressedAnalyticsEvent>(source));
        };
    const char* uiTests = std::getenv("ui_tests");
    flow.isRunningUITests = uiTests && std::string(uiTests) == "enabled";
    flow.trayHostAvailable = std::move(trayHostAvailable);
    auto made = MainTabBarFlowController::create(std::move(flow));
    if (m_skippedFilesDependencies)
        made->setSkippedFilesDependencies(m_skippedFilesDependencies);
    return made;
}

MainFlowController::ContainerFactory AppUserInterface::attachingContainerFactory(std::shared_ptr<MainTabBarViewModel> tabBarModel)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    return [weakSelf, make = QtRootUIContainerFactory::make(std::move(tabBarModel))](MainUIMode mode, RootUIContainerDelegate& delegate) {
        auto container = make(mode, delegate);
        auto self = weakSelf.lock();
        if (!self)
            return container;
        if (auto* shown = dynamic_cast<QtRootUIContainer*>(container.get()); shown && self->m_mainTabBarFlowController)
            if (auto* tabBar = dynamic_cast<MainTabBarViewController*>(shown->contentViewController()))
                self->m_mainTabBarFlowController->mainTabBarDidLoad(*tabBar, *shown);
        self->attachToTabBars();
        return container;
    };
}

void AppUserInterface::attachToTabBars()
{
    if (m_settingsPages && m_mainTabBarFlowController) {
        m_settingsPages->setRootUIContainer(m_mainTabBarFlowController->rootUIContainer());
        m_mainTabBarFlowController->setPreferencesTabBarFlowMaker([pages = m_settingsPages] { return pages->makePreferencesTabBarFlowController(); });
    }
    for (auto* tabBar : shownTabBars()) {
        if (m_settingsPages && m_mainTabBarFlowController && !tabBar->hasSettingsPage()) {
            m_mainTabBarFlowController->loadPreferencesTabBar(*tabBar);
            tabBar->setOnboardingTipsCenter(m_settingsPages->onboardingTipsCenter());
        }
        if (m_searchPresenter)
            m_searchPresenter->attach(tabBar->home());
        if (m_hotKeyDescription)
            tabBar->home().setHotKeyDescription(m_hotKeyDescription);
    }
}

void AppUserInterface::setSettingsPages(std::shared_ptr<AppSettingsPages> pages)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, pages = std::move(pages)] {
        auto self = weakSelf.lock();
        if (!self || !pages || (self->m_scenario && !realSettingsTabRequested()))
            return;  // the test harness keeps its scenario's settings tab
        self->m_settingsPages = pages;
        self->attachToTabBars();
        self->runHarnessSteps();
    });
}

void AppUserInterface::setSearchWindowFactory(std::function<std::unique_ptr<SearchResultsViewController>()> factory)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, factory = std::move(factory)] {
        auto self = weakSelf.lock();
        if (!self || !factory || (self->m_scenario && !harnessWindowRequested("homeSearch")))
            return;  // the test harness keeps its scenario's search
        self->m_searchPresenter = std::make_unique<SearchWindowPresenter>(factory);
        self->attachToTabBars();
        self->runHarnessSteps();
    });
}

void AppUserInterface::showSearch(std::optional<OVSearchLocation> location, std::string text)
{
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, location = std::move(location), text = std::move(text)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!self->m_searchPresenter) {
            Logger::sharedLogger()->info("Search asked for before the search window can be made; nothing opens");
            return;
        }
        // The search is the home tab's: the main window shows, on its home tab, in search mode.
        if (self->m_mainFlowController && !self->m_mainFlowController->isShowingUI())
            self->m_mainFlowController->showUI(self->m_statusBarItem ? self->m_statusBarItem->statusItemView() : nullptr, true);
        for (auto* tabBar : shownTabBars())
            tabBar->selectTab(MainTabBarViewController::kHomeTab);
        std::optional<SearchLocation> searchLocation;
        if (location && location->drive)
            searchLocation = SearchLocation(location->drive, location->path.empty() ? location->drive->cloudStartPath : location->path);
        self->m_searchPresenter->present(text, searchLocation);
    });
}

void AppUserInterface::runHarnessSteps()
{
    if (!m_scenario)
        return;  // the real application runs no harness steps
    if (m_settingsPages && (harnessWindowRequested("settingsTab") || harnessWindowRequested("settingsTabPreferences"))) {
        for (auto* tabBar : shownTabBars())
            tabBar->selectTab(MainTabBarViewController::kSettingsTab);
        if (const auto& settings = m_mainTabBarFlowController ? m_mainTabBarFlowController->preferencesTabBarFlowController() : nullptr;
            settings && harnessWindowRequested("settingsTabPreferences"))
            settings->showPage(PreferencesTabBarFlowController::Page::preferences);
    }
    if (m_skippedFilesDependencies && m_mainFlowController && !m_harnessOpenedSkippedFiles && harnessWindowRequested("realSkippedFiles")) {
        m_harnessOpenedSkippedFiles = true;
        // As a user would: the screen opened (the tray's skipped-files entry), then, with
        // "realSkippedFilesRetry", "Retry All" once the drive's skips are listed.
        showSkippedFiles();
        if (harnessWindowRequested("realSkippedFilesRetry"))
            retryListedSkipsForTesting(50);
    }
    if (m_searchPresenter && harnessWindowRequested("homeSearch"))
        searchFromHomeForTesting(50);
}

void AppUserInterface::searchFromHomeForTesting(int attemptsLeft)
{
    // As a user would: once the tab lets search start (a drive mounted, online), a click on the home tab's
    // field, the text typed into it, then Return.
    bool searched = false;
    for (auto* tabBar : shownTabBars()) {
        auto& home = tabBar->home();
        if (home.isSearchActive() || !home.resultsViewController() || !home.viewModel() || !home.viewModel()->isSearchAvailable())
            continue;
        home.activateSearch();
        home.searchField().setText("report");
        QMetaObject::invokeMethod(&home.searchField(), "returnPressed");
        searched = true;
    }
    if (searched || attemptsLeft <= 0)
        return;
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->after(std::chrono::milliseconds(100), [weakSelf, attemptsLeft] {
        if (auto self = weakSelf.lock())
            self->searchFromHomeForTesting(attemptsLeft - 1);
    });
}

bool AppUserInterface::harnessWindowsReady() const
{
    if (m_searchWindows && !m_searchWindows->ready())
        return false;
    for (const auto& listed : m_homeSearchesForTesting)
        if (!*listed)
            return false;
    const auto tabBars = shownTabBars();
    // The settings tab over the services' pages.
    if (realSettingsTabRequested()) {
        if (!m_settingsPages || tabBars.empty())
            return false;
        for (auto* tabBar : tabBars)
            if (!tabBar->hasSettingsPage() || !tabBar->settingsPage())
                return false;
    }
    // The search results the home field shows in the home tab, once search can start there (without a
    // mounted drive the tab stays idle, its results child waiting in its container).
    if (harnessWindowRequested("homeSearch")) {
        auto* window = m_searchPresenter ? m_searchPresenter->window() : nullptr;
        if (!window)
            return false;
        for (auto* tabBar : tabBars)
            if (tabBar->home().viewModel() && tabBar->home().viewModel()->isSearchAvailable() && !window->isVisible())
                return false;
    }
    // The skipped-files screen listing the daemon's skips, or, once "Retry All" ran, gone.
    if (harnessWindowRequested("realSkippedFiles")) {
        bool listed = false, shown = false;
        for (auto* tabBar : tabBars)
            if (auto* screen = dynamic_cast<SkippedFilesViewController*>(tabBar->skippedFiles())) {
                shown = true;
                listed = listed || screen->dataSource()->numberOfRows() > 0;
            }
        if (harnessWindowRequested("realSkippedFilesRetry") ? !m_harnessRetriedSkips || shown : !listed)
            return false;
    }
    // The daemon's alert on screen.
    if (harnessWindowRequested("daemonAlert")) {
        auto* dialog = m_alertDisplay ? m_alertDisplay->currentDialog() : nullptr;
        if (!dialog || !dialog->isVisible())
            return false;
    }
    return true;
}

void AppUserInterface::retryListedSkipsForTesting(int attemptsLeft)
{
    for (auto* tabBar : shownTabBars())
        if (auto* screen = dynamic_cast<SkippedFilesViewController*>(tabBar->skippedFiles());
            screen && screen->actionButton().isEnabled()) {
            screen->retryAllClicked();
            m_harnessRetriedSkips = true;
            return;
        }
    if (attemptsLeft <= 0)
        return;
    std::weak_ptr<AppUserInterface> weakSelf = weak_from_this();
    DispatchQueue::main()->after(std::chrono::milliseconds(100), [weakSelf, attemptsLeft] {
        if (auto self = weakSelf.lock())
            self->retryListedSkipsForTesting(attemptsLeft - 1);
    });
}

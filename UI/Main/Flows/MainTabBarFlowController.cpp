/*
 * Coordinates the main tab bar: it creates the home, skipped-files and about flows, supplies the
 * tab bar with makers for pages built later, and carries out navigation requests. Calls start at
 * create, and mainTabBarDidLoad then provides the container and root controller that the rest
 * relies on. A tab switch requested through showDrives or showManageOfflineFolders passes a leave
 * check, after which the preferences flow shows the wanted page. Callbacks hold this flow weakly,
 * so those arriving after its destruction do nothing to it.
 */
#include "UI/Main/Flows/MainTabBarFlowController.h"

#include <cstdio>
#include <cstdlib>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "Common/Logger/Logger.h"
#include "Components/Alerts/AlertDisplay.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/UIKit/About/AboutViewModel.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Main/About/AboutViewWindowController.h"
#include "UI/Main/Alerts/QueueAlertCenter.h"
#include "UI/Main/Flows/AboutFlowController.h"
#include "UI/Main/Flows/AboutWireframe.h"
#include "UI/Main/Flows/HomeFlowController.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Main/Flows/PreferencesTabBarWireframe.h"
#include "UI/Main/Flows/SkippedFilesFlowController.h"
#include "UI/Main/Flows/SkippedFilesWireframe.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Main/TrayHostAwareContainer.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"

namespace {

constexpr auto kInAppAlertDuration = std::chrono::seconds(2);  // the skipped-files screen's notices stay
constexpr int kHomeTab = 0;

const char* kSettingsTabMissing = "No preferences tab bar found in the list of view controllers. Check MainTabBar setup.";
const char* kOfflineFoldersPaneMissing = "No manage offline controller found in the list of view controllers. Check PreferencesTabBar setup.";

}  // namespace

std::shared_ptr<MainTabBarFlowController> MainTabBarFlowController::create(Dependencies dependencies)
{
    // The delegate can be set only after the shared_ptr exists, because a weak pointer to the flow
    // needs its control block; inside the constructor there is none yet. The home flow holds it
    // weakly, so the two do not keep each other alive.
    auto flow = std::shared_ptr<MainTabBarFlowController>(new MainTabBarFlowController(std::move(dependencies)));
    flow->m_homeFlowController->setDelegate(flow);
    return flow;
}

MainTabBarFlowController::MainTabBarFlowController(Dependencies dependencies) : m_dependencies(std::move(dependencies))
{
    const auto& application = m_dependencies.applicationDependencies;
    // The application's opener wins over the default one; a missing application and an application
    // without an opener are treated alike.
    auto urlOpener = application && application->urlOpener() ? application->urlOpener() : OVURLOpener::defaultOpener();
    m_homeFlowController = std::make_shared<HomeFlowController>(m_dependencies.homeDependencies, application, m_dependencies.drivesSource);
    m_skippedFilesFlowController = std::make_shared<SkippedFilesFlowController>(
        m_dependencies.tooltipCenter ? m_dependencies.tooltipCenter : std::make_shared<TooltipCenter>(),
        m_dependencies.themeProvider ? m_dependencies.themeProvider : ThemeProvider::shared());
    m_aboutFlowController = std::make_shared<AboutFlowController>(urlOpener, m_dependencies.helpAddresses);
}

MainTabBarFlowController::~MainTabBarFlowController() = default;

MainTabBarShellActions MainTabBarFlowController::shellActions()
{
    std::weak_ptr<MainTabBarFlowController> weakSelf = weak_from_this();
    MainTabBarShellActions actions;
    actions.terminate = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->m_dependencies.terminate)
            self->m_dependencies.terminate();
    };
    actions.openHelpdesk = [weakSelf](const std::string& path) {
        if (auto self = weakSelf.lock())
            self->openHelpdeskArticle(path);
    };
    return actions;
}

void MainTabBarFlowController::mainTabBarDidLoad(MainTabBarViewController& tabBar, QtRootUIContainer& shown)
{
    QtRootUIContainer* container = &shown;
    if (m_dependencies.trayHostAvailable) {
        // The wrapper is rebuilt only when a different container is shown, so repeated loads with
        // the same one reuse it. From here on, the flows get the wrapper in place of the bare
        // container.
        if (!m_trayHostAwareContainer || &m_trayHostAwareContainer->container() != &shown)
            m_trayHostAwareContainer = std::make_unique<TrayHostAwareContainer>(shown, m_dependencies.trayHostAvailable);
        container = m_trayHostAwareContainer.get();
    }
    setRootUIContainer(container);
    setRootViewController(&tabBar);
    tabBar.setFlowDelegate(weak_from_this());
    // The home flow gets its container and root before homeViewDidLoad, so both are in place by
    // the time the tab is configured.
    m_homeFlowController->setRootUIContainer(container);
    m_homeFlowController->setRootViewController(&tabBar.home());
    m_homeFlowController->homeViewDidLoad(tabBar.home(), tabBar.alertCenter());
    std::weak_ptr<MainTabBarFlowController> weakSelf = weak_from_this();
    // The screen is made when the tab bar asks for it, so dependencies set later through
    // setSkippedFilesDependencies still count.
    tabBar.setSkippedFilesMaker([weakSelf](QWidget* parent) -> QWidget* {
        auto self = weakSelf.lock();
        return self ? self->makeSkippedFiles(parent) : nullptr;
    });
}

void MainTabBarFlowController::loadPreferencesTabBar(MainTabBarViewController& tabBar)
{
    if (!m_preferencesTabBarFlowMaker)
        return;
    std::weak_ptr<MainTabBarFlowController> weakSelf = weak_from_this();
    tabBar.setSettingsPage([weakSelf](QWidget* parent) -> QWidget* {
        auto self = weakSelf.lock();
        return self ? self->makePreferencesTabBar(parent) : nullptr;
    });
}

QWidget* MainTabBarFlowController::makePreferencesTabBar(QWidget* parent)
{
    // The flow is made once and reused for later pages, while the tab bar controller below is new
    // on each call. A maker that returns null leads to a null page.
    if (!m_preferencesTabBarFlowController && m_preferencesTabBarFlowMaker)
        m_preferencesTabBarFlowController = m_preferencesTabBarFlowMaker();
    if (!m_preferencesTabBarFlowController)
        return nullptr;
    auto tabBar = PreferencesTabBarWireframe().instantiator().instantiate<PreferencesTabBarViewController>(parent);
    // Passes on the container set by mainTabBarDidLoad, which therefore has to run first.
    m_preferencesTabBarFlowController->setRootUIContainer(rootUIContainer());
    tabBar->setFlowDelegate(m_preferencesTabBarFlowController);
    return tabBar.release();  // the main tab bar's page area owns it
}

void MainTabBarFlowController::setSkippedFilesDependencies(std::shared_ptr<const SkippedFilesDependencies> dependencies)
{
    // Affects screens made from now on; one already built keeps what it was given.
    m_skippedFilesDependencies = std::move(dependencies);
}

void MainTabBarFlowController::didSelectTab(int index)
{
    if (index == kHomeTab)
        sendHomeTabPressed(ActionSource::homeTab);
}

void MainTabBarFlowController::sendHomeTabPressed(ActionSource source)
{
    if (m_dependencies.sendHomeTabPressedEvent)
        m_dependencies.sendHomeTabPressedEvent(source);
}

void MainTabBarFlowController::showAbout()
{
    // Closes the main container first; whether it is still shown afterwards decides below if the
    // about window gets centred.
    FlowController<MainTabBarViewController>::close();
    if (!m_aboutWindow) {
        // Built on the first call and kept, so later calls skip the wiring and merely show the
        // window again.
        m_aboutWindow = AboutWireframe().instantiator().instantiate<AboutViewWindowController>();
        auto* content = dynamic_cast<AboutViewController*>(m_aboutWindow->contentViewController());
        if (!content) {
            std::fprintf(stderr, "Fatal error: the about window's content is not an AboutViewController\n");
            std::abort();
        }
        const auto& updater = m_dependencies.versionUpdater;
        auto viewModel = AboutViewModel::create(updater, m_aboutFlowController);
        if (updater)
            viewModel->versionUpdaterDidCheckNewVersion(*updater, updater->newVersionAvailable());
        content->configure(std::move(viewModel), m_dependencies.themeProvider ? m_dependencies.themeProvider : ThemeProvider::shared());
        m_aboutFlowController->setRootViewController(content);
    }
    m_aboutFlowController->setRootUIContainer(rootUIContainer());
    // Where the main window stayed open (no tray host), the about window opens over it.
    QtRootUIContainer* container = rootUIContainer();
    if (QWidget* main = container && container->isShown() ? container->window() : nullptr) {
        // Centres on the main window's frame, decorations included: a frame at (100, 50) sized
        // 1200 by 800 and an about window of 400 by 300 give (500, 300). A larger about window
        // makes the offset negative and overhangs on both sides.
        const QRect frame = main->frameGeometry();
        m_aboutWindow->move(frame.x() + (frame.width() - m_aboutWindow->width()) / 2,
                            frame.y() + (frame.height() - m_aboutWindow->height()) / 2);
    }
    m_aboutWindow->show();
    m_aboutWindow->raise();
    m_aboutWindow->activateWindow();
}

void MainTabBarFlowController::openHelpdeskArticle(const std::string& path)
{
    std::weak_ptr<MainTabBarFlowController> weakSelf = weak_from_this();
    auto closeUI = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->close();
    };
    // An empty path opens nothing and closes the UI straight away.
    if (path.empty())
        return closeUI();
    const auto& application = m_dependencies.applicationDependencies;
    auto opener = application && application->urlOpener() ? application->urlOpener() : OVURLOpener::defaultOpener();
    // Base and path are joined as they are, so any slash between them must come from one of the
    // two. The UI closes once the opener reports back, whatever its bool says.
    opener->open(m_dependencies.helpAddresses.helpCentreBase + path, DispatchQueue::main(), [closeUI](bool) { closeUI(); });
}

void MainTabBarFlowController::selectTabWithLeaveCheck(int index, std::function<void()> then)
{
    QPointer<MainTabBarViewController> tabBar = rootViewController();
    if (!tabBar)
        return;
    // The tab bar is checked again because the leave check may run this later, when the widget can
    // be gone. The follow-up is called after the switch, and not at all if the tab bar no longer
    // exists.
    auto select = [tabBar, index, then = std::move(then)] {
        if (!tabBar)
            return;
        tabBar->selectTab(index, true);
        if (then)
            then();
    };
    // Which check applies depends on where the user is: home may have a skipped-files screen to
    // dismiss, and otherwise an existing preferences page gets to decide if and when select runs.
    // With neither, the switch is immediate.
    if (tabBar->selectedTab() == kHomeTab)
        return m_homeFlowController->prepareForTabSelection(std::move(select));
    if (auto* settings = dynamic_cast<PreferencesTabBarViewController*>(tabBar->settingsPage()))
        return settings->confirmLeaving(std::move(select));
    select();
}

void MainTabBarFlowController::showDrives()
{
    std::weak_ptr<MainTabBarFlowController> weakSelf = weak_from_this();
    // Deferred to the main queue even for callers already on it, so the tab bar is looked up when
    // the block runs, not when it is requested.
    DispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->rootViewController())
            return;
        QPointer<MainTabBarViewController> tabBar = self->rootViewController();
        // Reads the preferences flow when it runs, so one created by the tab switch itself is
        // found.
        auto showPage = [weakSelf] {
            if (auto self = weakSelf.lock(); self && self->m_preferencesTabBarFlowController)
                self->m_preferencesTabBarFlowController->showDrives();
        };
        if (tabBar->selectedTab() == MainTabBarViewController::kSettingsTab)
            return showPage();
        self->selectTabWithLeaveCheck(MainTabBarViewController::kSettingsTab, std::move(showPage));
    });
}

void MainTabBarFlowController::showManageOfflineFolders()
{
    // Goes to the leave check without queueing, unlike showDrives, and logs an error where
    // showDrives returns silently.
    QPointer<MainTabBarViewController> tabBar = rootViewController();
    if (!tabBar) {
        Logger::sharedLogger()->error(kSettingsTabMissing);
        return;
    }
    std::weak_ptr<MainTabBarFlowController> weakSelf = weak_from_this();
    selectTabWithLeaveCheck(MainTabBarViewController::kSettingsTab, [weakSelf] {
        auto self = weakSelf.lock();
        auto* flow = self ? self->m_preferencesTabBarFlowController.get() : nullptr;
        // One message covers three cases: this flow is gone, the preferences flow has not been
        // made, or showPage returned false.
        if (!flow || !flow->showPage(PreferencesTabBarFlowController::Page::offlineFolders))
            Logger::sharedLogger()->error(kOfflineFoldersPaneMissing);
    });
}

void MainTabBarFlowController::showSkippedFiles()
{
    std::weak_ptr<MainTabBarFlowController> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        if (auto self = weakSelf.lock(); self && self->rootViewController())
            self->rootViewController()->showSkippedFiles();
    });
}

QWidget* MainTabBarFlowController::makeSkippedFiles(QWidget* parent)
{
    auto dependencies = m_skippedFilesDependencies;
    // The provider is the one dependency the screen is not built without; the manager, migrator
    // and file system interactor are passed on as they are, null or not.
    if (!dependencies || !dependencies->skippedFilesProvider)
        return nullptr;
    SkippedFilesViewModel::Collaborators collaborators;
    collaborators.skippedFilesManager = dependencies->skippedFilesManager;
    collaborators.uploadingFilesMigrator = dependencies->uploadingFilesMigrator;
    collaborators.fileSystemInteractor = dependencies->fileSystemInteractor;
    const auto& application = m_dependencies.applicationDependencies;
    std::shared_ptr<OVConnectionMonitorProtocol> monitor = application ? application->connectionMonitor() : nullptr;
    if (!monitor)
        monitor = ConnectionMonitor::sharedInstance();
    // Each query asks the monitor afresh and shares ownership of it, so the answers follow the
    // connection for as long as the callbacks are kept.
    collaborators.hasInternetConnection = [monitor] { return monitor->hasInternetConnection(); };
    collaborators.isInterfaceEnabled = [monitor] { return monitor->isInterfaceEnabled(); };
    collaborators.isSyncEnabled = [monitor] { return monitor->isSyncEnabled(); };
    collaborators.helpCentreBase = m_dependencies.helpAddresses.helpCentreBase;
    collaborators.isRunningUITests = m_dependencies.isRunningUITests;
    auto flow = m_skippedFilesFlowController->flowDelegate();
    std::shared_ptr<OVURLOpener> urlOpener = application ? application->urlOpener() : nullptr;
    if (!urlOpener)
        urlOpener = OVURLOpener::defaultOpener();
    flow.openURL = [urlOpener](const std::string& url, std::function<void()> completion) {
        urlOpener->open(url, DispatchQueue::main(), [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
    };
    // Its notices are the main window's in-window alerts; a dialog where the screen has no such window.
    flow.showAlert = [tabBar = QPointer<MainTabBarViewController>(dynamic_cast<MainTabBarViewController*>(parent)),
                      systemAlerts = m_dependencies.systemAlerts](const std::string& text, SkippedFilesViewModel::AlertKind kind) {
        if (tabBar) {
            // Kinds other than error and warning fall through to info.
            tabBar->alertCenter().show({text,
                                        kind == SkippedFilesViewModel::AlertKind::error     ? Alert::Kind::error
                                        : kind == SkippedFilesViewModel::AlertKind::warning ? Alert::Kind::warning
                                                                                             : Alert::Kind::info,
                                        kInAppAlertDuration});
            return;
        }
        // Reached when the parent was no tab bar or the tab bar has since been destroyed; without
        // system alerts either, the notice is dropped.
        if (!systemAlerts)
            return;
        MessageProvider message;
        message.messageText = text;
        message.alertStyle = kind == SkippedFilesViewModel::AlertKind::error     ? MessageProvider::AlertStyle::critical
                             : kind == SkippedFilesViewModel::AlertKind::warning ? MessageProvider::AlertStyle::warning
                                                                                  : MessageProvider::AlertStyle::informational;
        message.addButtonWithTitle(GenericStrings::ok());
        systemAlerts->present(message, {});
    };
    auto screen = SkippedFilesWireframe().instantiator().instantiate<SkippedFilesViewController>(
        dependencies->skippedFilesProvider, std::move(collaborators), std::move(flow), parent);
    // A thumbnail provider among the skipped-files dependencies is preferred to the general one.
    screen->setThumbnailProvider(dependencies->thumbnailProvider ? dependencies->thumbnailProvider : m_dependencies.thumbnailsProvider);
    m_skippedFilesFlowController->setRootUIContainer(rootUIContainer());
    // This has to come before release, which empties the pointer.
    m_skippedFilesFlowController->setRootViewController(screen.get());
    return screen.release();  // the tab bar presents it and owns it
}

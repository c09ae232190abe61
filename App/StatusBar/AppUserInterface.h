// The application delegate's user-interface glue: the tray icon and its click, the sync status shown on
// it, and the main user interface (the popover by the icon, or in test mode the main window over the
// test scenario, with the screenshot walk). Exists only when the windows can be shown (a display is
// reachable); a headless application has none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/Alerts/MessageProvider.h"
#include "Components/UIKit/Main/MainFlowController.h"
#include "Services/UIActionService/OVSearchLocation.h"

class QWidget;

class OVLaunchContext;
class OVStatusBarItem;
class OVSyncStatusNotifierProtocol;
class OVSyncStatusToken;
class OVVersionUpdater;
class Scenario;
class GalleryWindow;
class AlertDisplay;
class DialogAlertDisplay;
class MainTabBarDrivesSource;
class AboutViewWindowController;
class ConfigureDriveViewController;
class ConfigureDrivePresenter;
class OnboardingFlowController;
class OnboardingPagesStorage;
class SettingsWindow;
struct HomeDependencies;
class OVThumbnailsProvider;
class DeferredRecentsProvider;
class RecentsEntry;
template <typename Model>
class Provider;
class SearchWindowsForTesting;
class HomeViewModel;
class CollaborationWindowsForTesting;
class MainTabBarViewModel;
class MainTabBarSyncSwitch;
struct MainTabBarShellActions;
class DriveFolderOpening;
class DrivesSettingsTestWindows;
class LoginScenarioWalk;
class AppSettingsPages;
class SearchWindowPresenter;
class SearchResultsViewController;
struct SkippedFilesDependencies;
class SkippedFilesViewController;
class AlertWalk;
class DKLocalizedNotificationsCoordinator;
class UserNotificationCenterDelegate;
class CloudConfigurationUpdatesNotifierMock;
class InMemoryOnboardingPagesStorage;
class InMemoryTipsStorage;
class OVConnectionMonitorProtocol;
class LoginSessionsSupervisorMock;
class MainTabBarFlowController;

// Owner: AppDelegate. Queue: main, except showManageOfflineFolders() and showSkippedFiles(), which may be
// called from any queue (they go through the main flow controller, which moves to the main queue).
class AppUserInterface : public std::enable_shared_from_this<AppUserInterface> {
public:
    // None without windows (no Qt loop runs the main queue). terminate: ends the application (the
    // screenshot walk's end).
    static std::shared_ptr<AppUserInterface> createIfAvailable(std::function<void()> terminate);
    ~AppUserInterface();

    // The tray icon, its tooltip and its click toggling the main user interface.
    void setupStatusBarItem();
    // Hides the main user interface when it shows, else shows it by the tray icon.
    void cyclePopoverMenuVisibility();
    // The program was started again while this one runs: the main user interface shows (the popover by
    // the tray icon, or the main window), raised and given the focus. Nothing before setupMainUI.
    void showMainUserInterface();
    // A page's or a flow's close of the main user interface once it is done (the settings pages' links and
    // actions, the home tab's opened file): through the main tab bar's flow, whose container keeps the main
    // window while no tray host runs, since no tray icon could open it again. Main queue.
    void closeMainUserInterface();
    // Each reported sync status sets the icon's state (by the status table) and its tooltip text; the
    // main user interface set up afterwards shows the same notifier's status.
    void setupSyncStatusUpdates(const std::shared_ptr<OVSyncStatusNotifierProtocol>& notifier);
    // The main user interface: the popover by the tray icon, or a window opened at once when no tray
    // host runs. Nothing when it exists already.
    void setupMainUI(std::shared_ptr<OVLaunchContext> launchContext);
    // Test mode: the main window over the environment's scenario, the gallery when "ORVANE_UI_GALLERY"
    // is "1", and the screenshot walk when "ORVANE_UI_SCREENSHOTS" names a folder. The scenario decides
    // what the main window shows: the tab bar's drives and status, the recents and their files, the
    // settings tab and the search window (those over the services only for the harness's real-services
    // steps, "settingsTab", "homeSearch", "realSkippedFiles", "daemonAlert"), and how the logins that the
    // home tab and the settings tab start end (a completed one adds a drive to the scenario's drives). The
    // file lists over the scenario show kind icons only, never the thumbnail provider's previews.
    void setupMainUIForTesting(std::shared_ptr<OVLaunchContext> launchContext);
    // After setupMainUI: the co-editing what's-new pages over the store's records, when they are due.
    void setupOnboarding(std::shared_ptr<OnboardingPagesStorage> storage);
    // What turns sync on and off from the main tab bar; set before setupMainUI (none: the switch does
    // nothing).
    void setSyncSwitch(std::shared_ptr<MainTabBarSyncSwitch> syncSwitch) { m_syncSwitch = std::move(syncSwitch); }
    // The user's quit ("Exit" in the more menu): the shell asks first when drives are connected; set
    // before setupMainUI (none: Exit does nothing).
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }
    // The drives the main tab bar shows; set before setupMainUI (none: no drives).
    void setDrivesSource(std::shared_ptr<MainTabBarDrivesSource> drivesSource);
    // The pictures of the file lists' image rows; set before setupMainUI (none: kind icons only).
    void setThumbnailProvider(std::shared_ptr<OVThumbnailsProvider> thumbnailProvider);
    const std::shared_ptr<OVThumbnailsProvider>& thumbnailProvider() const { return m_thumbnailProvider; }
    // What the home tab's recents list shows; set before setupMainUI (none: the list over the
    // recents provider, which shows its loading placeholder until setRecentsProvider).
    void setHomeDependencies(std::shared_ptr<const HomeDependencies> dependencies);
    // The open-search shortcut's description the home tab's search field shows (empty: none); main
    // queue, set before setupMainUI.
    void setHotKeyDescription(std::function<std::string()> hotKeyDescription) { m_hotKeyDescription = std::move(hotKeyDescription); }
    // What the home tab's drive placeholders act through, once the drive services exist (until then their
    // buttons do nothing): a new drive's sign-in, the configured drives, and connecting one of them.
    struct HomeDriveActions {
        std::function<void()> startNewDriveLogin;
        std::function<std::vector<std::shared_ptr<const Drive>>()> configuredDrives;
        std::function<void(const std::shared_ptr<const Drive>& drive)> connectDrive;
    };
    // Any queue.
    void setHomeDriveActions(HomeDriveActions actions);
    // The application's recents files provider, once it is built; any queue.
    void setRecentsProvider(std::shared_ptr<Provider<RecentsEntry>> provider);
    void showManageOfflineFolders();
    // The settings tab's pages over the application's services, once they exist (the main user interface
    // shows a placeholder until then); any queue.
    void setSettingsPages(std::shared_ptr<AppSettingsPages> pages);
    // What makes the home tabs' search results (each home tab gets its own when the factory is set or the
    // tab is made; the file manager's search in a folder and the hot key use them); any queue. Until it is
    // set a search opens nothing.
    void setSearchWindowFactory(std::function<std::unique_ptr<SearchResultsViewController>()> factory);
    // Shows the main window on its home tab in search mode, in the location when one is given, with the
    // text searched when it is long enough; any queue.
    void showSearch(std::optional<OVSearchLocation> location = std::nullopt, std::string text = {});
    // Opens the main user interface with the skipped-files screen over its tab bar; any queue.
    void showSkippedFiles();
    // What the skipped-files screen lists and acts on, once the services exist (until then the screen
    // cannot be opened); any queue.
    void setSkippedFilesDependencies(std::shared_ptr<const SkippedFilesDependencies> dependencies);

    // The system alerts' dialogs (one at a time, opened without blocking).
    std::shared_ptr<AlertDisplay> alertDisplay() const;

    const std::shared_ptr<OVVersionUpdater>& versionUpdater() const;
    const std::shared_ptr<OVStatusBarItem>& statusBarItem() const;
    const std::shared_ptr<MainFlowController>& mainFlowController() const;

private:
    explicit AppUserInterface(std::function<void()> terminate);
    void applySyncStatus(int status, int newSkippedFiles, const std::string& description);
    // A dialog with the text and an OK button; main queue.
    void presentAlert(const std::string& text, MessageProvider::AlertStyle style);
    // The home tab's alert for a file it cannot act on (critical); callable as long as this exists.
    std::function<void(const std::string& text)> errorAlertPresenter();
    // The recents list over the application's provider, the mount and the main window.
    std::shared_ptr<const HomeDependencies> applicationHomeDependencies();
    // The main tab bar's flow over the services (Exit through the quit action). With trayHostAvailable
    // its closes keep the main window while no tray host runs; without it they always close.
    std::shared_ptr<MainTabBarFlowController> makeMainTabBarFlowController(std::shared_ptr<OVVersionUpdater> versionUpdater,
                                                                           std::shared_ptr<ApplicationDependencies> dependencies,
                                                                           std::shared_ptr<const HomeDependencies> homeDependencies,
                                                                           std::shared_ptr<OVThumbnailsProvider> thumbnails,
                                                                           bool usageEvents,
                                                                           std::function<bool()> trayHostAvailable = nullptr);
    // The main container's factory, which hands the main tab bar it makes to its flow, and the settings
    // pages and the search field's hook to it.
    MainFlowController::ContainerFactory attachingContainerFactory(std::shared_ptr<MainTabBarViewModel> tabBarModel);
    // Gives every main tab bar shown the settings pages (once) and the search presenter; main queue.
    void attachToTabBars();
    // Test mode: the harness's steps over the real settings tab and search field ("ORVANE_UI_WINDOWS"
    // names "settingsTab", "settingsTabPreferences", "homeSearch"; "scenarioSettings" and
    // "scenarioSearch" take the scenario's instead); main queue.
    void runHarnessSteps();
    // Test mode: the onboarding flow of the first page group the store offers (the tutorial when the
    // harness asks for "onboarding"), after the walks; main queue.
    void setupOnboardingForTesting(const std::shared_ptr<OnboardingPagesStorage>& storage);
    // Test mode: the scenario's walks of every alert, then of every notification; then `next`.
    void runAlertAndNotificationWalks(std::function<void()> next);
    // Test mode: every notification, paced by the notification coordinator and the user's answers.
    void startNotificationWalk();
    // Test mode: "Retry All" on the skipped-files screen once it lists skips (checked every 100 ms).
    void retryListedSkipsForTesting(int attemptsLeft);
    // The "homeSearch" step: searches from each shown home tab once it lets search start, trying again
    // every 100 ms while attempts are left.
    void searchFromHomeForTesting(int attemptsLeft);
    // Whether the harness's steps show what they are to show (the screenshot walk waits for it).
    bool harnessWindowsReady() const;

    // Set once in the constructor.
    const std::function<void()> m_terminate;
    const std::shared_ptr<OVVersionUpdater> m_versionUpdater;
    const std::shared_ptr<DialogAlertDisplay> m_alertDisplay;
    const std::shared_ptr<DeferredRecentsProvider> m_recentsProvider;
    // Main queue only.
    std::shared_ptr<OVStatusBarItem> m_statusBarItem;
    std::shared_ptr<OVSyncStatusToken> m_syncStatusToken;
    std::shared_ptr<OVSyncStatusNotifierProtocol> m_syncStatusNotifier;
    std::shared_ptr<MainTabBarSyncSwitch> m_syncSwitch;
    std::function<void()> m_quit;
    std::shared_ptr<MainFlowController> m_mainFlowController;
    // The main tab bar's flow; goes before the main flow controller's container and tab bar.
    std::shared_ptr<MainTabBarFlowController> m_mainTabBarFlowController;
    std::shared_ptr<MainTabBarDrivesSource> m_drivesSource;
    std::shared_ptr<MainTabBarDrivesSource> m_tabBarDrivesSource;  // the main window's (the scenario's in test mode)
    std::shared_ptr<OVThumbnailsProvider> m_thumbnailProvider;
    std::shared_ptr<const HomeDependencies> m_homeDependencies;
    std::shared_ptr<const Scenario> m_scenario;
    std::unique_ptr<GalleryWindow> m_gallery;
    std::unique_ptr<AboutViewWindowController> m_about;
    std::shared_ptr<ConfigureDrivePresenter> m_configureDrive;  // the screenshot walk's
    std::shared_ptr<OnboardingFlowController> m_onboardingFlowController;
    std::vector<std::unique_ptr<SettingsWindow>> m_settingsWindows;  // the screenshot walk's
    std::unique_ptr<SearchWindowsForTesting> m_searchWindows;  // the screenshot walk's
    std::vector<std::shared_ptr<const bool>> m_homeSearchesForTesting;  // "scenarioSearch": each tab's searches listed
    std::unique_ptr<CollaborationWindowsForTesting> m_collaborationWindows;  // the screenshot walk's
    std::unique_ptr<DrivesSettingsTestWindows> m_drivesSettings;  // the screenshot walk's
    std::shared_ptr<DriveFolderOpening> m_fileSystemInteractor;  // test mode: opens the drives' folders
    std::shared_ptr<class OnboardingTipsCenter> m_tabBarTips;      // test mode: the tips over the scenario's store
    std::unique_ptr<LoginScenarioWalk> m_loginWalk;          // the screenshot walk's
    std::shared_ptr<std::function<void()>> m_loginWalkPoll;  // waits for the login windows' pages
    std::shared_ptr<AppSettingsPages> m_settingsPages;
    std::unique_ptr<SearchWindowPresenter> m_searchPresenter;
    std::shared_ptr<const SkippedFilesDependencies> m_skippedFilesDependencies;
    bool m_harnessOpenedSkippedFiles = false;  // the screenshot walk's skipped-files step ran
    bool m_harnessRetriedSkips = false;        // and its "Retry All" was clicked
    std::function<std::string()> m_hotKeyDescription;
    HomeDriveActions m_homeDriveActions;
    std::unique_ptr<AlertWalk> m_alertWalk;                                        // the scenario's
    std::shared_ptr<DKLocalizedNotificationsCoordinator> m_notificationsCoordinator;  // the scenario's
    std::shared_ptr<UserNotificationCenterDelegate> m_notificationResponses;       // answers pace the walk
    std::shared_ptr<CloudConfigurationUpdatesNotifierMock> m_cloudConfiguration;   // the scenario's
    std::shared_ptr<InMemoryOnboardingPagesStorage> m_onboardingPagesStorage;      // the scenario's
    std::shared_ptr<InMemoryTipsStorage> m_tipsStorage;                            // the scenario's
    std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;              // the scenario's (test mode)
    std::shared_ptr<LoginSessionsSupervisorMock> m_loginSessions;                  // the scenario's (test mode)
    // The skipped-files screen's services for the main tab bar's flow; main queue.
    void setSkippedFilesDependenciesOnMainQueue(std::shared_ptr<const SkippedFilesDependencies> dependencies);
};

// The application delegate: brings the application up in a fixed order (logs, preferences, client id,
// IPC server, language, system checks, services, drive migration, then the server, the services' start
// and drive reconnection), one method per launch step, answers the IPC calls no service takes, and ends
// the application in order on termination, restart and power-off. Runs headless until the windows
// exist: alerts answer their default and are logged.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "App/ApplicationRestart.h"
#include "App/OrvaneApplicationDelegate.h"
#include "Common/EventBus/OVEvent.h"

class OnboardingPagesStorage;
class OnboardingTipsCenter;
class OnboardingTipsStorage;
struct AppOpenFileSources;
class AppUserDrivesPreferences;
class AppUserInterface;
class AppAlertPresentation;
class UnmountedDriveConnectionQuality;
class ApplicationDefaultCallsDelegate;
class DKDesktopSyncManager;
class DKSyncStatusService;
class DKUploadService;
class DKUIActionService;
class MountTable;
class QuitConfirmationDisplay;
class SyncStatusNotifier;
class DKDriveConnector;
class DKDriveRemover;
class DKBackendProvider;
class DKApplicationLifecycleHandler;
class DKDriveHosts;
class DKDrivesService;
class DKFileSystemStatusCallsDelegate;
class DKLanguageSettings;
class OVInitialSetupManager;
class OVLaunchContext;
class OVSettings;
class OVSimpleDataCipher;
class ConnectionMonitor;
class ConnectionObservationToken;
class DKCommandLineService;
class HotKeysEventManager;
class DKShellCommandRunner;
class OVAutoUpdater;
class AppVersionChangeHandler;
class OVPluginActivator;
class OVDSystemProfileLogger;
class OVSystemInformationProvider;
class DKSystemPowerNotificationManager;
class DKUserPreferences;
class InterfaceAvailabilityReporter;
class LoginSessionsSupervisor;
class LockingService;
class OrvaneApplication;
class OrvaneDriveIPCConfiguration;
class OrvaneDriveServer;
class OrvaneDriveServerIncomingCallsDispatcher;
class OrvaneDriveWorkingDirectory;
class OVListenersDispatcher;
class DKOfflineService;
class UserDefaults;
class UserNotificationCenter;
class OpenFileManager;
class AppRemoteManagement;
class URLEventsCallsDelegate;
class URLEventsListener;
class UserNotificationClickHandler;

// Fired on the event bus once the launch has finished (drives reconnected).
class DKApplicationDidFinishLaunchingEvent : public OVEvent {};

// Value type: what main() parsed.
struct AppLaunchOptions {
    // The program to start again on restart, and the arguments it gets.
    std::filesystem::path executablePath;
    std::vector<std::string> arguments;
    // URLs the program was started with (the desktop entry of the URL schemes): handled once the drives
    // are reconnected; a restart before then (the first launch's language restart) passes them on.
    std::vector<std::string> openURLs;
};

// Owner: main() (shared with the callbacks, which hold it weakly). Main queue: every method, except the
// IPC default handler (the server's callbacks queue) and the steps the launch hands to the background.
// m_mutex guards the collaborators that the background steps and the IPC callbacks read.
class AppDelegate : public OrvaneApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // The standard user defaults suite of the application.
    static constexpr const char* kStandardDefaultsSuite = "com.orvane.Orvane-Drive";
    static constexpr const char* kClientIdFileName = "clientid.plist";
    static constexpr const char* kOlderClientIdFileName = "clientid.plist.plist";
    static constexpr const char* kConnectionStatusChange = "connection_status_change";
    // The key text under which this installation's data cipher seals the stored secrets (the drives'
    // tokens, the proxy password); it selects the installation's key, it is not a key itself. Processes
    // that open what the application sealed (the daemons) use the same text.
    static constexpr const char* kDataCipherKeyText = "com.orvane.Orvane-Drive.secrets";

    // Value type: the client id and whether this launch made it.
    struct ClientId {
        std::string id;
        bool freshStart = false;
    };

    explicit AppDelegate(AppLaunchOptions options);
    ~AppDelegate() override;
    // The application loop this delegate belongs to (must outlive the delegate's use of it).
    void setApplication(OrvaneApplication* application);

    // OrvaneApplicationDelegate.
    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    void applicationWillRestart() override;
    // A signal or the end of the session: the termination that follows skips the confirmation.
    void applicationWillTerminateUnattended() override;
    // The display is gone: the termination that follows is bounded (the analytics' last send is cut off
    // early enough for the rest of the end to come before the process is ended).
    void applicationLostItsDisplay(std::chrono::steady_clock::time_point processEndsBy) override;
    // Power-off announced: the termination that follows skips the confirmation.
    void systemWillPowerOff();

    // Reads "clientid.plist" (else the older "clientid.plist.plist", which is then removed), else makes a
    // new upper-case UUID; writes the file when it was not the current one. Any thread.
    static ClientId readOrCreateClientId(const std::filesystem::path& supportFolder);
    // readOrCreateClientId in the working directory, stored in the standard defaults; true on a fresh start.
    bool loadClientId();
    // Publishes "connection_status_change" with the connection monitor's state. Any thread.
    void sendConnectionNotification();

    // Queries.
    const std::string& versionStr() const { return m_versionStr; }
    const std::string& versionDeviceTrackingStr() const { return m_versionDeviceTrackingStr; }
    std::uint64_t startupMarker() const { return m_startupMarker; }

private:
    // Launch steps, in the order the launch runs them.
    void setupLogging();
    void setupUserPreferences();
    void setupOrvaneDriveServer();
    void setupLanguageSettings();
    // The per-drive reconnect choices.
    void setupDrivesPreferences();
    bool passLanguageGate(bool freshStart);
    void resetDrives();
    // Writes the machine's profile (hardware, loaded kernel modules, installed applications) to
    // "hardware.log" once it is gathered, in the background.
    void logSystemProfile();
    // Without a usable FUSE the user is told once, and no drive is mounted in this run.
    void verifyKextVersion();
    void initApplicationVersion();
    void setupUserNotifications();
    // The tray icon (none when headless).
    void setupStatusBarItem();
    void initApplicationReachability();
    void installCommandLineTools();
    // Brings the stored user preferences to the current format (once per start).
    void migrateUserPreferences();
    // The last launch step: the automatic updater (its checker is set up 30 seconds later).
    void setupAutoUpdater();
    void setupDesktopSyncManager();
    // The drives service over the drive store; without a drive database the application terminates.
    void setupDrivesService();
    // The backend provider the application's services share (made on first use).
    std::shared_ptr<DKBackendProvider> backendProvider();
    void setupDriveConnector();
    // The daemons' "filesystem" calls.
    void setupFileSystemInfoService();
    void setupDriveRemover();
    // The lock-status service: mirrors the daemons' lock statuses per drive ("locking" calls).
    void setupLockingService();
    // Cloud configuration, its updates notifier, the crash-report configurator and the remote actions.
    void setupRemoteManagement();
    void setupLoginSessionsSupervisor();
    void setupSyncStatusNotifier();
    // The main user interface over the services built so far (in test mode over the test scenario).
    void setupMainUI();
    // The command-line service, and the services and window pages built with it.
    void setupCommandLineService();
    // The daemons' "analytics" calls, answered before the server serves.
    void setupAnalyticsService();
    // The drive work of start and quit: the drives handed to the sync engine after migration, their
    // reconnection, and the quit (its confirmation, the unmount of every drive, the services stopped).
    void setupLifecycleHandler();
    // The global shortcut that opens the search; a fresh start forgets the stored shortcuts first.
    void setupHotKeys(bool freshStart);
    void initApplicationAdminConfiguration();
    void setupURLEventsListener();
    void migrateDrives();
    void initPowerNotifications();
    // After drive migration.
    void startServerAndSyncEngine();
    void startServices();
    // Builds and starts the UI-action service (the file-manager extension's actions).
    void startUIActionService();
    void reconnectDrives();
    void drivesReconnected();
    // Takes a quit confirmation still on screen as given (a termination nobody can answer).
    void confirmPendingQuit();
    // The quit goes ahead: the file-manager questions still waiting for the cloud's answers go on at once,
    // and later ones wait for none, so that no stalled service holds the daemons' unmount reports behind
    // them on the server's queue (DKUIActionService::endQuestions).
    void endQuestionsForQuit();
    // Termination, in the order it runs (AppDelegateTermination.cpp).
    // When the analytics' last send is cut off at the latest: time_point::max() unless the process must
    // end by a time of its own (after the display's loss). Any thread.
    std::chrono::steady_clock::time_point lastSendEndsBy() const;
    void closeWindows();
    void stopSyncEngine();
    // Releases the IPC server and the services that answer its calls, in an order that lets each end
    // what it runs (the drive connector its daemons, the drives service its operations).
    void releaseServices();

    // Set once in the constructor.
    const AppLaunchOptions m_options;
    const std::uint64_t m_startupMarker;
    // Main queue only.
    OrvaneApplication* m_application = nullptr;
    ApplicationRestart m_restart;
    bool m_launched = false;
    bool m_fuseReady = true;  // false when the start-up FUSE check failed: nothing is mounted
    std::string m_clientRevisionStr;
    std::string m_versionStr;
    std::string m_versionDeviceTrackingStr;
    std::shared_ptr<OrvaneDriveWorkingDirectory> m_workingDirectory;
    std::shared_ptr<UserDefaults> m_standardDefaults;
    // The onboarding tips' states in the standard defaults, and the main window's tips over them.
    std::shared_ptr<OnboardingTipsStorage> m_onboardingTipsStorage;
    std::shared_ptr<OnboardingTipsCenter> m_onboardingTipsCenter;
    // The onboarding pages' records in the standard defaults: the start-up flow's and the co-editing handler's.
    std::shared_ptr<OnboardingPagesStorage> m_onboardingPagesStorage;
    std::shared_ptr<DKUserPreferences> m_userPreferences;
    std::shared_ptr<OVSimpleDataCipher> m_dataCipher;
    std::shared_ptr<OVLaunchContext> m_launchContext;
    std::shared_ptr<OVSettings> m_settings;
    std::shared_ptr<DKLanguageSettings> m_languageSettings;
    std::shared_ptr<AppUserDrivesPreferences> m_userDrivesPreferences;
    std::shared_ptr<OVInitialSetupManager> m_initialSetupManager;  // none without a readable setup file
    std::shared_ptr<DKShellCommandRunner> m_shellCommandRunner;
    std::shared_ptr<OVPluginActivator> m_pluginActivator;
    // Made once at start: the analytics read it, and the system profile it starts writes "hardware.log".
    std::shared_ptr<OVSystemInformationProvider> m_systemInformationProvider;
    std::shared_ptr<OVDSystemProfileLogger> m_systemProfileLogger;
    std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
    std::shared_ptr<UserNotificationCenter> m_userNotificationCenter;
    std::shared_ptr<UserNotificationClickHandler> m_notificationClickHandler;  // the centre's delegate
    std::shared_ptr<OVAutoUpdater> m_autoUpdater;
    std::shared_ptr<AppVersionChangeHandler> m_versionChangeHandler;  // the updater's delegate
    std::unique_ptr<InterfaceAvailabilityReporter> m_interfaceAvailabilityReporter;
    std::shared_ptr<ConnectionObservationToken> m_connectionObservationToken;
    std::unique_ptr<DKSystemPowerNotificationManager> m_powerNotificator;
    std::atomic<bool> m_systemWillPowerOff{false};
    bool m_unattendedTermination = false;  // a signal or the session's end asked to terminate
    // The lifecycle handler's alert display, whose confirmation an unattended termination takes as given.
    std::shared_ptr<QuitConfirmationDisplay> m_quitConfirmation;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    // Set once the display is gone: the process is ended by then whatever the end still waits for.
    std::optional<std::chrono::steady_clock::time_point> m_processEndsBy;
    std::shared_ptr<OrvaneDriveIPCConfiguration> m_ipcConfiguration;
    std::shared_ptr<OrvaneDriveServer> m_orvaneDriveServer;
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> m_serverCallsDispatcher;
    std::shared_ptr<ApplicationDefaultCallsDelegate> m_defaultCallsDelegate;
    std::shared_ptr<DKUIActionService> m_uiActionService;  // the file-manager extension's actions
    // The tray icon and the main user interface; none when headless. Main queue only.
    std::shared_ptr<AppUserInterface> m_userInterface;
    // The system alerts: the windows' dialogs, else the headless answers; set with the user interface.
    std::shared_ptr<AppAlertPresentation> m_alertPresentation;
    // An unmounted drive's connection quality goes back to 0.
    std::shared_ptr<UnmountedDriveConnectionQuality> m_unmountedDriveConnectionQuality;
    std::shared_ptr<DKCommandLineService> m_commandLineService;
    std::shared_ptr<HotKeysEventManager> m_hotKeysEventManager;
    std::shared_ptr<DKDrivesService> m_drivesService;
    std::shared_ptr<DKDesktopSyncManager> m_desktopSyncManager;
    // What has not reached the cloud: the summary's notifier and the service that feeds it.
    std::shared_ptr<SyncStatusNotifier> m_syncStatusNotifier;
    std::shared_ptr<DKSyncStatusService> m_syncStatusService;
    std::shared_ptr<DKUploadService> m_uploadService;  // built with the command-line service
    std::shared_ptr<DKDriveHosts> m_driveHosts;  // the handlers hold it weakly
    std::shared_ptr<DKBackendProvider> m_backendProvider;  // made on first use
    std::shared_ptr<DKDriveConnector> m_driveConnector;
    std::shared_ptr<MountTable> m_mountTable;  // the connector's and the remover's
    std::shared_ptr<DKApplicationLifecycleHandler> m_applicationLifecycleHandler;
    std::shared_ptr<DKDriveRemover> m_driveRemover;
    std::shared_ptr<AppRemoteManagement> m_remoteManagement;
    std::shared_ptr<DKFileSystemStatusCallsDelegate> m_fileSystemStatusDelegate;
    std::shared_ptr<LoginSessionsSupervisor> m_loginSessionsSupervisor;
    std::shared_ptr<URLEventsListener> m_urlEventsListener;
    std::shared_ptr<URLEventsCallsDelegate> m_urlEventsCallsDelegate;
    std::shared_ptr<OpenFileManager> m_openFileManager;  // built with the command-line service; main queue
    std::shared_ptr<AppOpenFileSources> m_openFileSources;  // made with the open-file manager
    std::shared_ptr<DKOfflineService> m_offlineService;  // built with the command-line service, started with the engine
    // The lock-status service; the open-file manager and the integration actions take it as their fetcher.
    std::shared_ptr<LockingService> m_lockingService;
    bool m_terminating = false;  // set when the application ends: background steps start nothing more
};

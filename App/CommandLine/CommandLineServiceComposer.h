// Builds the command-line service (the tool's "cli" calls) with what its commands reach that no earlier
// launch step built: the login item, the preferences updater, the open-file manager, the offline, upload
// and sync-status services, and the skipped files, transfers and recents over them. The main window's
// pages (settings, search, the home tab's drives and recents, the skipped files) get the same objects,
// so the tool and the windows act on one set.
#pragma once

#include <memory>
#include <string>

class AppOpenFileSources;
class AppRemoteManagement;
class AppUserInterface;
class DKBackendProvider;
class DKCommandLineService;
class DKDesktopSyncManager;
class DKDriveConnector;
class DKDriveHosts;
class DKDriveRemover;
class DKDrivesService;
class DKLanguageSettings;
class DKOfflineService;
class DKSyncStatusService;
class DKUploadService;
class DKUserPreferences;
class HotKeysEventManager;
class LockingService;
class LoginSessionsSupervisor;
class OnboardingPagesStorage;
class OnboardingTipsCenter;
class OnboardingTipsStorage;
class OpenFileManager;
class OrvaneDriveServer;
class OrvaneDriveServerIncomingCallsDispatcher;
class OrvaneDriveWorkingDirectory;
class OVLaunchContext;
class OVListenersDispatcher;
class SyncStatusNotifier;
class UserDefaults;
class UserNotificationCenter;

// Used once, by the application delegate's launch. Main queue: every method.
class CommandLineServiceComposer {
public:
    // What the launch steps before built; any may be none (that part of the tool then answers that it is
    // not available).
    struct Parts {
        std::shared_ptr<OrvaneDriveServer> orvaneDriveServer;
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> serverCallsDispatcher;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<DKUserPreferences> userPreferences;
        std::shared_ptr<OVLaunchContext> launchContext;
        std::shared_ptr<UserDefaults> standardDefaults;
        std::shared_ptr<OrvaneDriveWorkingDirectory> workingDirectory;
        std::shared_ptr<DKLanguageSettings> languageSettings;
        std::shared_ptr<UserNotificationCenter> userNotificationCenter;
        std::shared_ptr<HotKeysEventManager> hotKeysEventManager;
        std::shared_ptr<DKBackendProvider> backendProvider;
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveHosts> driveHosts;
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<DKDriveRemover> driveRemover;
        std::shared_ptr<LockingService> lockingService;
        std::shared_ptr<AppRemoteManagement> remoteManagement;
        std::shared_ptr<LoginSessionsSupervisor> loginSessionsSupervisor;
        std::shared_ptr<SyncStatusNotifier> syncStatusNotifier;
        std::shared_ptr<OnboardingPagesStorage> onboardingPagesStorage;
        std::shared_ptr<AppUserInterface> userInterface;  // none when headless
        std::string versionStr;
    };
    // What it built that the application keeps for the rest of the process.
    struct Composed {
        std::shared_ptr<DKCommandLineService> commandLineService;  // registered under "cli", not started
        std::shared_ptr<OpenFileManager> openFileManager;
        std::shared_ptr<AppOpenFileSources> openFileSources;
        std::shared_ptr<DKOfflineService> offlineService;  // started with the sync engine
        std::shared_ptr<DKSyncStatusService> syncStatusService;
        std::shared_ptr<DKUploadService> uploadService;  // started; none without a storage folder
        std::shared_ptr<OnboardingTipsStorage> onboardingTipsStorage;
        std::shared_ptr<OnboardingTipsCenter> onboardingTipsCenter;
    };

    static Composed compose(Parts parts);

private:
    explicit CommandLineServiceComposer(Parts parts);
    void setupCommandLineService();
    const std::shared_ptr<DKBackendProvider>& backendProvider() const { return m_backendProvider; }
    Composed composed() const;

    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveServer> m_orvaneDriveServer;
    const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> m_serverCallsDispatcher;
    const std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
    const std::shared_ptr<DKUserPreferences> m_userPreferences;
    const std::shared_ptr<OVLaunchContext> m_launchContext;
    const std::shared_ptr<UserDefaults> m_standardDefaults;
    const std::shared_ptr<OrvaneDriveWorkingDirectory> m_workingDirectory;
    const std::shared_ptr<DKLanguageSettings> m_languageSettings;
    const std::shared_ptr<UserNotificationCenter> m_userNotificationCenter;
    const std::shared_ptr<HotKeysEventManager> m_hotKeysEventManager;
    const std::shared_ptr<DKBackendProvider> m_backendProvider;
    const std::shared_ptr<DKDesktopSyncManager> m_desktopSyncManager;
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKDriveHosts> m_driveHosts;
    const std::shared_ptr<DKDriveConnector> m_driveConnector;
    const std::shared_ptr<DKDriveRemover> m_driveRemover;
    const std::shared_ptr<LockingService> m_lockingService;
    const std::shared_ptr<AppRemoteManagement> m_remoteManagement;
    const std::shared_ptr<LoginSessionsSupervisor> m_loginSessionsSupervisor;
    const std::shared_ptr<SyncStatusNotifier> m_syncStatusNotifier;
    const std::shared_ptr<OnboardingPagesStorage> m_onboardingPagesStorage;
    const std::shared_ptr<AppUserInterface> m_userInterface;
    const std::string m_versionStr;
    // What setupCommandLineService() builds.
    std::shared_ptr<DKCommandLineService> m_commandLineService;
    std::shared_ptr<OpenFileManager> m_openFileManager;
    std::shared_ptr<AppOpenFileSources> m_openFileSources;
    std::shared_ptr<DKOfflineService> m_offlineService;
    std::shared_ptr<DKSyncStatusService> m_syncStatusService;
    std::shared_ptr<DKUploadService> m_uploadService;
    std::shared_ptr<OnboardingTipsStorage> m_onboardingTipsStorage;
    std::shared_ptr<OnboardingTipsCenter> m_onboardingTipsCenter;
};

#include "App/AppDelegate.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include <unistd.h>

#include "App/AppLifecycleCollaborators.h"
#include "App/AppServicesStarter.h"
#include "App/CommandLine/CommandLineServiceComposer.h"
#include "App/Drives/DriveOperationsComposer.h"
#include "App/Drives/DrivesServiceComposer.h"
#include "App/QuitConfirmationDisplay.h"
#include "Common/Constants/OVUserDefaultsKeys.h"
#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"
#include "App/StatusBar/AppUserInterface.h"
#include "App/StatusBar/UnmountedDriveConnectionQuality.h"
#include "Components/Locking/Service/LockingService.h"
#include "App/Drives/AppDrivesCollaborators.h"
#include "App/Drives/AppSignInFactory.h"
#include "App/FinderActions/AppFinderActions.h"
#include "App/OrvaneApplication.h"
#include "App/RemoteManagement/AppRemoteManagement.h"
#include "App/Notifications/SkippedFilesReminder.h"
#include "App/Notifications/UserNotification.h"
#include "Common/DataStorage/AppGroupDefaults.h"
#include "Common/CrashReport/ProcessCrashReporting.h"
#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/CrashReport/UserDefaultsCrashReportDefaults.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/Notifications/UserNotificationClickHandler.h"
#include "App/System/DKSystemPowerNotificationManager.h"
#include "App/System/OVDResetDrives.h"
#include "App/System/AppFuseAlert.h"
#include "App/System/OVFuseKextVerifier.h"
#include "App/System/OVMountHelper.h"
#include "App/System/OVPluginActivator.h"
#include "Common/TimeProfiler/DKTimeProfiler.h"
#include "App/Alerts/AppAlertPresentation.h"
#include "App/StatusBar/AppDrivesSource.h"
#include "App/StatusBar/AppSyncSwitch.h"
#include "App/Thumbnails/DKThumbnailProviderFactory.h"
#include "App/Updates/AppVersionChangeHandler.h"
#include "App/Updates/AutoUpdaterComposer.h"
#include "Components/AccountsProvider/DKAccountsProvider.h"
#include "Components/UserPreferences/Migration/OVPreferencesMigrator.h"
#include "App/Updates/OVAutoUpdater.h"
#include "App/URLEvents/AddonURLSchemeHandler.h"
#include "App/URLEvents/AppURLEventsAdapters.h"
#include "App/URLEvents/URLEventsCallsDelegate.h"
#include "App/URLEvents/URLEventsListener.h"
#include "App/URLEventsListenerComposer.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Common/IPC/OrvaneDriveServer/ApplicationDefaultCallsDelegate.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/DKLoggerTemporaryBackend.h"
#include "Common/Logger/DKLoggerTxtFileFormatter.h"
#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/LoggingPaths.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/Shell/DKShellCommandRunner.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "App/CommandLineToolInstaller/CommandLineToolInstaller.h"
#include "Common/UserInfo/DKUserPreferencesKeyArchiveStorage.h"
#include "Common/UserInfo/OVPreferencesKeys.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKFileSystemStatusCallsDelegate.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Components/InitialSetup/OVInitialSetupManager.h"
#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Components/SettingsStorage/OVSettings.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/InterfaceAvailabilityReporter.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Network/RouteNetlinkMonitor.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Common/SystemInfo/OVDInstalledApplicationFinder.h"
#include "Common/SystemInfo/OVDSystemProfileLogger.h"
#include "Common/SystemInfo/OVDSystemProfiler.h"
#include "Common/SystemInfo/OVHardwareInformationProvider.h"
#include "Common/SystemInfo/OVSystemInformationProviderFactory.h"
#include "Services/AnalyticsService/OVAnalyticsServiceFactory.h"
#include "Services/CommandLineService/DKCommandLineServiceFactory.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKSyncAvailabilityChanger.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"
#include "Services/DrivesService/Migration/DKDriveMigratorFactory.h"
#include "Services/SyncStatusService/IgnoredSkippedPathMigrator.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "Services/SyncStatusService/SyncStatusNotifier.h"
#include "Services/SyncStatusService/SyncStatusNotifierStatusItemAdapter.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/BackendProvider/LaunchContextAdapter.h"
#include "Components/HotKeys/HotKeysDescriptionProvider.h"
#include "Components/HotKeys/HotKeysFactory.h"
#include "Platform/HotKeys/HotKeyRegistrarFactory.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Components/UIKit/Onboarding/UserDefaultsOnboardingPagesStorage.h"

namespace {

constexpr const char* kUninstallerLocalizationFileName = "uninstallerLocalization.plist";

std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

std::optional<std::string> readText(const std::filesystem::path& path)
{
    auto text = readWholeFile(path);
    if (!text || text->empty())
        return std::nullopt;
    return *text;
}

}  // namespace

AppDelegate::AppDelegate(AppLaunchOptions options)
    : m_options(std::move(options)),
      m_startupMarker(DKTimeProfiler::marker()),
      m_restart(m_options.executablePath, m_options.arguments, m_options.openURLs)
{
    // First of all, so that a crash anywhere in the launch is reported (once a crash-report configuration
    // is published: an earlier run's at once, else this run's when its configurator starts).
    ProcessCrashReporting::start(ProcessCrashReporting::Program::application);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setApplication(OrvaneApplication* application)
{
    m_application = application;
}

// ---- Launch ------------------------------------------------------------------------------------------

void AppDelegate::applicationWillFinishLaunching()
{
    m_workingDirectory = std::make_shared<OrvaneDriveWorkingDirectory>();
    setupLogging();
    // What an earlier version made readable by every local user becomes the user's alone.
    if (auto mended = m_workingDirectory->mendPrivateModes())
        logger()->info("Made the application-support folder private", {{"items", mended}});
    GeneralActionsLogger::user("Application started");
    setupUserPreferences();
    int level = m_userPreferences->logLevel();
    DKLogger::setGlobalLogLevel(level);
    Logging::updateLevel(level);
    logger()->debug("Log level changed", {{"level", DKLoggerLevelName(level)}});
    auto preferences = m_userPreferences->preferences();
    if (preferences.is_object())
        preferences.erase(OVPreferencesKeys::proxyPassword);
    logger()->verbose("[PREFS] configuration loaded", preferences);
}

// The launch proper. Each step takes what the steps before it built.
void AppDelegate::applicationDidFinishLaunching()
{
    logger()->info("Application Started");
    bool freshStart = loadClientId();
    setupOrvaneDriveServer();
    setupLanguageSettings();
    setupDrivesPreferences();
    if (!passLanguageGate(freshStart))
        return;

    // System checks.
    m_shellCommandRunner = std::make_shared<DKShellCommandRunner>();
    m_systemInformationProvider = OVSystemInformationProviderFactory::systemInformationProvider(OVHardwareInformationProvider());
    m_pluginActivator = OVPluginActivator::create();
    m_pluginActivator->activateFinderExtension();
    resetDrives();
    logSystemProfile();
    verifyKextVersion();

    // Application basics.
    initApplicationVersion();
    setupUserNotifications();
    // User interface: the tray icon before the services (none when headless).
    setupStatusBarItem();
    setupHotKeys(freshStart);
    m_alertPresentation = std::make_shared<AppAlertPresentation>(m_userInterface ? m_userInterface->alertDisplay() : nullptr);
    initApplicationReachability();
    // The event bus; an unmounted drive's connection quality goes back to 0.
    m_listenersDispatcher = OVListenersDispatcher::create();
    m_unmountedDriveConnectionQuality =
        UnmountedDriveConnectionQuality::start(m_listenersDispatcher, ConnectionMonitor::sharedInstance());

    installCommandLineTools();
    setupDesktopSyncManager();
    // The cancelled-uploads folder of an older installation takes the current name.
    if (auto migrated = IgnoredSkippedPathMigratorFactory::makePathMigrator().migrate(); !migrated)
        logger()->error("Cannot migrate ignored skipped path", {{"error", migrated.error().message}});
    setupDrivesService();
    std::shared_ptr<DKDrivesService> drivesService;
    {
        std::lock_guard lock(m_mutex);
        drivesService = m_drivesService;
    }
    if (!drivesService)
        return;  // no drive database: the application is terminating
    // The drive store holds the current token of every drive the networking asks for (kept weakly).
    backendProvider()->setTokenProvider(drivesService);
    setupLockingService();
    setupDriveConnector();
    setupFileSystemInfoService();
    setupDriveRemover();
    logger()->debug("Starting Drives Service");
    drivesService->start();
    setupRemoteManagement();
    setupLoginSessionsSupervisor();
    // The preferences migration runs after the drives service (it reads the accounts).
    migrateUserPreferences();
    initApplicationAdminConfiguration();
    // User interface: the sync status on the tray icon (from the sync-status service's notifier), then the
    // main user interface (in test mode over the test scenario).
    setupSyncStatusNotifier();
    setupMainUI();
    setupCommandLineService();
    setupAnalyticsService();
    setupLifecycleHandler();
    setupURLEventsListener();
    migrateDrives();
    initPowerNotifications();
    setupAutoUpdater();
    m_launched = true;
}

void AppDelegate::logSystemProfile()
{
    m_systemProfileLogger =
        std::make_shared<OVDSystemProfileLogger>(std::make_shared<OVDSystemProfiler>(), ZDLoggerFactory::shared());
    m_systemProfileLogger->logSystemInformation(m_shellCommandRunner, std::make_shared<OVDInstalledApplicationFinder>(),
                                                m_systemInformationProvider);
}

void AppDelegate::verifyKextVersion()
{
    // Without a usable FUSE the user is told what is missing once, and no drive is mounted in this run.
    // The alert opens once the start-up below has built the alert presentation (on the main queue's next
    // turn): a dialog with a display, the headless log line without.
    auto alertPresentation = [weakSelf = weak_from_this()]() -> std::shared_ptr<AppAlertPresentation> {
        auto self = weakSelf.lock();
        if (!self)
            return nullptr;
        std::lock_guard lock(self->m_mutex);
        return self->m_alertPresentation;
    };
    m_fuseReady = OVFuseKextVerifier(m_shellCommandRunner, AppFuseAlert::presenter(DispatchQueue::main(), alertPresentation), "/",
                                     ::geteuid() == 0)
                      .verifyKextVersion();
}

void AppDelegate::setupStatusBarItem()
{
    // The screenshot walk ends the application when it is done: nobody is there to confirm the quit.
    m_userInterface = AppUserInterface::createIfAvailable([this] {
        m_unattendedTermination = true;
        if (m_application)
            m_application->terminate();
    });
    if (m_userInterface)
        m_userInterface->setupStatusBarItem();
}

void AppDelegate::installCommandLineTools()
{
    CommandLineToolInstaller().installCommandLineTool();
}

void AppDelegate::setupSyncStatusNotifier()
{
    // (sync status) The notifier comes before the sync-status service that feeds it.
    std::lock_guard lock(m_mutex);
    m_syncStatusNotifier = SyncStatusNotifier::create();
}

void AppDelegate::setupMainUI()
{
    // The onboarding pages' records (the start-up pages' and the co-editing tutorial's) in the standard defaults.
    if (m_standardDefaults)
        m_onboardingPagesStorage = std::make_shared<UserDefaultsOnboardingPagesStorage>(m_standardDefaults);
    if (m_userInterface) {
        m_userInterface->setupSyncStatusUpdates(std::make_shared<SyncStatusNotifierStatusItemAdapter>(m_syncStatusNotifier));
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDesktopSyncManager> syncEngine;
        {
            std::lock_guard lock(m_mutex);
            drivesService = m_drivesService;
            syncEngine = m_desktopSyncManager;
        }
        // The main tab bar's Go offline and Go online ask the sync engine, and the connection monitor
        // then says whether sync is on.
        if (syncEngine)
            m_userInterface->setSyncSwitch(std::make_shared<AppSyncSwitch>(
                DKSyncAvailabilityChanger::create(syncEngine, m_orvaneDriveServer, ConnectionMonitor::sharedInstance())));
        // Exit ends the application through the shell's termination, where the lifecycle handler asks
        // first when drives are mounted (naming what has not synced yet) and unmounts them.
        m_userInterface->setQuitAction([weakSelf = weak_from_this()] {
            auto self = weakSelf.lock();
            if (!self || !self->m_application)
                return;
            logger()->info("Exit chosen by the user");
            self->m_application->terminate();
        });
        m_userInterface->setDrivesSource(AppDrivesSource::create(drivesService, m_listenersDispatcher));
        m_userInterface->setThumbnailProvider(DKThumbnailProviderFactory::thumbnailProviderWithWorkingDirectory(
            m_workingDirectory, drivesService, m_listenersDispatcher, AppSignInFactory::trustedCertificatesFromEnvironment()));
        if (m_launchContext && m_launchContext->testModeEnabled()) {
            m_userInterface->setupMainUIForTesting(m_launchContext);
        } else {
            m_userInterface->setupMainUI(m_launchContext);
            if (m_onboardingPagesStorage)
                m_userInterface->setupOnboarding(m_onboardingPagesStorage);
        }
    }
}

void AppDelegate::setupAnalyticsService()
{
    // Analytics: the facade is set up and the daemons' "analytics" calls answered before the server serves;
    // the local reads go out at the period the cloud configurations give (the default without a notifier).
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    std::shared_ptr<DKDrivesService> drivesService;
    std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> notifier;
    {
        std::lock_guard lock(m_mutex);
        dispatcher = m_serverCallsDispatcher;
        drivesService = m_drivesService;
        if (m_remoteManagement)
            notifier = m_remoteManagement->notifier();
    }
    OVAnalyticsServiceFactory::analyticsServiceWithIncomingCallsDispatcher(
        dispatcher, backendProvider(), std::make_shared<AppURLEventsDrivesProvider>(drivesService),
        m_systemInformationProvider, notifier);
}

void AppDelegate::setupLogging()
{
    auto folder = LoggingPaths::userInterfaceLogsFolder();
    (void)ApplicationSupportPaths::createDirectories(folder);
    auto temporaryBackend = DKLoggerTemporaryBackend::temporaryBackendWithPath(folder);
    auto fileBackend = ZDLoggerFactory::sharedInstance().loggingBackendWithLogFileName(
        "orvane_connect_ui.log", folder, std::make_shared<DKLoggerTxtFileFormatter>());
    // One crash-report backend for both loggers: their error lines go to the crash reporter.
    auto crashReportBackend = std::make_shared<CrashReportLoggerBackend>();
    if (temporaryBackend)
        DKLogger::sharedInstance()->addBackend(temporaryBackend);
    DKLogger::sharedInstance()->addBackend(crashReportBackend);
    Logger::Backends backends;
    if (fileBackend)
        backends.push_back(fileBackend);
    backends.push_back(crashReportBackend);
    logger()->updateBackends(std::move(backends));
}

void AppDelegate::setupUserPreferences()
{
    m_dataCipher = OVSimpleDataCipher::shared();
    auto storage = std::make_shared<DKUserPreferencesKeyArchiveStorage>(m_workingDirectory->preferencesPath());
    m_userPreferences = std::make_shared<DKUserPreferences>(storage, m_dataCipher, kDataCipherKeyText);
    m_userPreferences->read();
    m_launchContext = OVLaunchContext::currentContext();
    m_settings = OVSettingsStorage::sharedInstance().load();
}

AppDelegate::ClientId AppDelegate::readOrCreateClientId(const std::filesystem::path& supportFolder)
{
    auto current = supportFolder / kClientIdFileName;
    if (auto id = readText(current))
        return {*id, false};
    ClientId clientId;
    auto older = supportFolder / kOlderClientIdFileName;
    if (auto id = readText(older)) {
        clientId.id = *id;
        std::error_code ignored;
        std::filesystem::remove(older, ignored);
    } else {
        clientId.id = makeUUIDString();
        clientId.freshStart = true;
    }
    (void)writeFileAtomically(current, clientId.id);  // a failed write is not reported
    return clientId;
}

bool AppDelegate::loadClientId()
{
    auto clientId = readOrCreateClientId(m_workingDirectory->supportFolderDirectory());
    if (!m_standardDefaults) {
        auto defaults = UserDefaults::create(kStandardDefaultsSuite);
        if (defaults)
            m_standardDefaults = *defaults;
        else
            logger()->error("Cannot open the standard user defaults", {{"error", defaults.error().message}});
    }
    if (m_standardDefaults)
        (void)m_standardDefaults->setObject(OVUserDefaultsKeys::clientId, clientId.id);
    return clientId.freshStart;
}

void AppDelegate::setupOrvaneDriveServer()
{
    auto configuration = OrvaneDriveIPCConfiguration::current();
    auto api = configuration->orvaneDriveServerAPIEndpoint();
    auto notifications = configuration->orvaneDriveServerNotificationsEndpoint();
    if (!api || !notifications) {
        logger()->error("Cannot make the IPC server's endpoints");
        return;
    }
    auto server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
        DKIPCTransportConfiguration::configuration(*api, *notifications, DKIPCTransportConfiguration::server));
    auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
    auto defaultCalls = std::make_shared<ApplicationDefaultCallsDelegate>(
        [] {
            const auto& monitor = ConnectionMonitor::sharedInstance();
            return ApplicationConnectionStatus{monitor->hasInternetConnection(), monitor->offlineDrivesIds(),
                                               monitor->isSyncEnabled(), monitor->isInterfaceEnabled()};
        },
        [weakSelf = weak_from_this()] {
            // The user interface: the main flow controller shows offline-folder management.
            DispatchQueue::main()->async([weakSelf] {
                auto self = weakSelf.lock();
                if (self && self->m_userInterface)
                    self->m_userInterface->showManageOfflineFolders();
                else
                    logger()->info("Offline folders window asked for; no windows in this run");
            });
        });
    dispatcher->setDefaultDelegate(defaultCalls);
    std::lock_guard lock(m_mutex);
    m_ipcConfiguration = std::move(configuration);
    m_orvaneDriveServer = std::move(server);
    m_serverCallsDispatcher = std::move(dispatcher);
    m_defaultCallsDelegate = std::move(defaultCalls);
}

void AppDelegate::setupLanguageSettings()
{
    if (!m_standardDefaults)
        return;  // logged when the defaults could not be opened; the launch goes on in English
    std::shared_ptr<OrvaneDriveServer> server;
    {
        std::lock_guard lock(m_mutex);
        server = m_orvaneDriveServer;
    }
    auto saver = std::make_shared<OVUninstallerLocalizationSaver>(
        std::filesystem::path(m_workingDirectory->supportFolderDirectory()) / kUninstallerLocalizationFileName);
    m_languageSettings = std::make_shared<DKLanguageSettings>(
        m_standardDefaults, std::make_shared<AppServerNotificationPublisher>(server), saver);
}

void AppDelegate::setupDrivesPreferences()
{
    m_userDrivesPreferences = std::make_shared<AppUserDrivesPreferences>(m_standardDefaults);
}

bool AppDelegate::passLanguageGate(bool freshStart)
{
    if (freshStart) {
        logger()->info("Fresh startup detected");
        m_userDrivesPreferences->removeAllShouldReconnect();
    }
    if (!m_languageSettings)
        return true;
    if (freshStart && m_languageSettings->isLanguageSet())
        logger()->info("Fresh startup - enforce english");
    if (!freshStart && m_languageSettings->isLanguageSet())
        return true;
    m_languageSettings->setLanguage(Language::english());
    // The next launch must find both the language and the client id, or it would restart again without end.
    auto clientIdFile = std::filesystem::path(m_workingDirectory->supportFolderDirectory()) / kClientIdFileName;
    if (!m_languageSettings->isLanguageSet() || !readText(clientIdFile)) {
        logger()->error("Cannot keep the language or the client id; the application goes on without a restart");
        return true;
    }
    if (m_application)
        m_application->restart();
    return false;
}

void AppDelegate::resetDrives()
{
    OVMountHelper mountHelper(OVMountHelper::defaultMountRoot());
    OVDFileSystemProcessFetcher processFetcher;
    OVUnmountHelper unmountHelper;
    if (!OVDResetDrives().resetOrvaneDrive(mountHelper, processFetcher, unmountHelper))
        logger()->error("OrvaneDrive failed to reset Drives on startup.");
}

void AppDelegate::initApplicationVersion()
{
    m_clientRevisionStr = BuildInfo::appBuildNumber();
    auto shortVersion = BuildInfo::appVersion();
    m_versionStr = m_clientRevisionStr.empty() ? shortVersion : shortVersion + "_" + m_clientRevisionStr;
    m_versionDeviceTrackingStr = m_clientRevisionStr.empty() ? shortVersion : shortVersion + "-" + m_clientRevisionStr;
}

void AppDelegate::setupUserNotifications()
{
    m_userNotificationCenter = UserNotificationCenter::sharedInstance();
    // The notification of a newer version opens its page on the update feed's host.
    auto allowedHosts = UserNotificationClickHandler::helpHostsForDomain(OrvaneDomain::shared().domain());
    if (auto feedHost = AddonURLSchemeHandler::httpsHost(OVAutoUpdater::feedURL(!m_launchContext || m_launchContext->isReleaseBuild())))
        allowedHosts.push_back(*feedHost);
    m_notificationClickHandler = std::make_shared<UserNotificationClickHandler>(
        std::move(allowedHosts),
        [weakSelf = weak_from_this()] {
            // The user interface: the main flow controller shows the skipped files.
            DispatchQueue::main()->async([weakSelf] {
                auto self = weakSelf.lock();
                if (self && self->m_userInterface)
                    self->m_userInterface->showSkippedFiles();
                else
                    logger()->info("Skipped files asked for; no windows in this run");
            });
        },
        &UserNotificationClickHandler::openWithDesktop);
    m_userNotificationCenter->setDelegate(m_notificationClickHandler);
}

void AppDelegate::setupAutoUpdater()
{
    AutoUpdaterComposer::Parts parts;
    {
        std::lock_guard lock(m_mutex);
        if (m_remoteManagement)
            parts.cloudConfigurationService = m_remoteManagement->cloudConfigurationService();
        parts.drivesService = m_drivesService;
    }
    parts.versionUpdater = m_userInterface ? m_userInterface->versionUpdater() : nullptr;
    parts.launchContext = m_launchContext;
    parts.shellCommandRunner = m_shellCommandRunner;
    if (m_pluginActivator)
        parts.finderModuleFile = m_pluginActivator->finderExtensionBinaryPath();
    auto composed = AutoUpdaterComposer::compose(std::move(parts));
    m_autoUpdater = std::move(composed.autoUpdater);
    m_versionChangeHandler = std::move(composed.versionChangeHandler);
    m_autoUpdater->setDelegate(m_versionChangeHandler);
    m_autoUpdater->detectVersionChange();
}

void AppDelegate::initApplicationReachability()
{
    const auto& monitor = ConnectionMonitor::sharedInstance();
    auto reporter = InterfaceAvailabilityReporter::start(std::make_shared<RouteNetlinkMonitor>(), monitor);
    if (reporter)
        m_interfaceAvailabilityReporter = std::move(*reporter);
    else
        logger()->error("Cannot follow the network interfaces", {{"error", reporter.error().message}});
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    m_connectionObservationToken = monitor->observeAll([weakSelf](const ConnectionStatus&) {
        if (auto self = weakSelf.lock())
            self->sendConnectionNotification();
    });
}

void AppDelegate::sendConnectionNotification()
{
    std::shared_ptr<OrvaneDriveServer> server;
    {
        std::lock_guard lock(m_mutex);
        server = m_orvaneDriveServer;
    }
    if (!server)
        return;
    const auto& monitor = ConnectionMonitor::sharedInstance();
    nlohmann::json params{{"status", monitor->hasInternetConnection()},
                          {"offlineDriveIds", monitor->offlineDrivesIds()},
                          {"syncEnabled", monitor->isSyncEnabled()},
                          {"interfaceEnabled", monitor->isInterfaceEnabled()}};
    server->publishNotification(DKIPCTransportGenericNotification(kConnectionStatusChange, params));
}

void AppDelegate::setupDesktopSyncManager()
{
    std::shared_ptr<OrvaneDriveIPCConfiguration> configuration;
    {
        std::lock_guard lock(m_mutex);
        configuration = m_ipcConfiguration;
    }
    if (!configuration)
        configuration = OrvaneDriveIPCConfiguration::current();
    // The same two endpoints reach the engine on its command line and the manager's transport.
    auto api = configuration->desktopSyncAPIEndpoint();
    auto notifications = configuration->desktopSyncNotificationsEndpoint();
    std::string clientId = m_standardDefaults ? m_standardDefaults->stringForKey(OVUserDefaultsKeys::clientId).value_or("") : "";
    auto lifecycle = DKDesktopSyncLifecycleManagerConfiguration::configuration(
        api, notifications, HttpHeader().httpHeaderWithDSSupport(true), clientId,
        [preferences = m_userPreferences] { return preferences && preferences->isDebugLoggingEnabled(); });
    std::filesystem::path supportFolder = m_workingDirectory->supportFolderDirectory();
    lifecycle.appDataPath = supportFolder / DKDesktopSyncLifecycleManagerConfiguration::kAppDataFolderName;
    lifecycle.pidFile = supportFolder / DKDesktopSyncLifecycleManagerConfiguration::kPidFileName;
    auto manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(
        DKIPCTransportConfiguration::configuration(api.value_or(""), notifications.value_or(""),
                                                   DKIPCTransportConfiguration::client),
        std::move(lifecycle));
    std::lock_guard lock(m_mutex);
    m_desktopSyncManager = std::move(manager);
}

void AppDelegate::setupDrivesService()
{
    DrivesServiceComposer::Parts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.orvaneDriveServer = m_orvaneDriveServer;
        parts.serverCallsDispatcher = m_serverCallsDispatcher;
        parts.desktopSyncManager = m_desktopSyncManager;
    }
    parts.workingDirectory = m_workingDirectory;
    parts.dataCipher = m_dataCipher;
    parts.dataCipherKeyText = kDataCipherKeyText;
    parts.listenersDispatcher = m_listenersDispatcher;
    parts.backendProvider = backendProvider();
    parts.userPreferences = m_userPreferences;
    parts.clientVersion = m_versionDeviceTrackingStr;
    auto composed = DrivesServiceComposer::compose(parts);
    if (!composed) {
        // No lifecycle handler exists yet: the application ends at once.
        if (m_application)
            m_application->terminate();
        return;
    }
    std::lock_guard lock(m_mutex);
    m_drivesService = std::move(composed->drivesService);
    m_driveHosts = std::move(composed->driveHosts);
}

void AppDelegate::setupLockingService()
{
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    {
        std::lock_guard lock(m_mutex);
        dispatcher = m_serverCallsDispatcher;
    }
    auto service = LockingService::create(backendProvider(), m_listenersDispatcher);
    if (dispatcher)
        dispatcher->setDelegate(service, LockingService::kPrefix);
    std::lock_guard lock(m_mutex);
    m_lockingService = std::move(service);
}

std::shared_ptr<DKBackendProvider> AppDelegate::backendProvider()
{
    std::lock_guard lock(m_mutex);
    if (!m_backendProvider) {
        DKBackendProvider::Dependencies dependencies;
        dependencies.launchContext = std::make_shared<LaunchContextAdapter>(m_launchContext);
        dependencies.additionalTrustedCertificates = AppSignInFactory::trustedCertificatesFromEnvironment();
        std::string clientId = m_standardDefaults ? m_standardDefaults->stringForKey(OVUserDefaultsKeys::clientId).value_or("") : "";
        m_backendProvider = std::make_shared<DKBackendProvider>(AppSignInFactory::productHeaders(clientId),
                                                                m_userPreferences, [] {}, std::move(dependencies));
    }
    return m_backendProvider;
}

void AppDelegate::setupDriveConnector()
{
    DriveOperationsComposer::ConnectorParts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.orvaneDriveServer = m_orvaneDriveServer;
        parts.ipcConfiguration = m_ipcConfiguration;
        parts.drivesService = m_drivesService;
    }
    parts.userDrivesPreferences = m_userDrivesPreferences;
    parts.launchContext = m_launchContext;
    parts.languageSettings = m_languageSettings;
    parts.workingDirectory = m_workingDirectory;
    auto composed = DriveOperationsComposer::driveConnector(std::move(parts));
    std::lock_guard lock(m_mutex);
    m_driveConnector = std::move(composed.driveConnector);
    m_mountTable = std::move(composed.mountTable);
}

void AppDelegate::setupFileSystemInfoService()
{
    DriveOperationsComposer::FileSystemInfoParts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.serverCallsDispatcher = m_serverCallsDispatcher;
        parts.driveConnector = m_driveConnector;
        parts.drivesService = m_drivesService;
    }
    parts.userNotificationCenter = m_userNotificationCenter;
    parts.alertPresentation = m_alertPresentation;
    // The remote actions and the login sessions are built after this step.
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    parts.remoteActionService = [weakSelf]() -> std::shared_ptr<DKRemoteActionService> {
        auto self = weakSelf.lock();
        if (!self)
            return nullptr;
        std::lock_guard lock(self->m_mutex);
        return self->m_remoteManagement ? self->m_remoteManagement->remoteActionService() : nullptr;
    };
    parts.loginSessionsSupervisor = [weakSelf]() -> std::shared_ptr<LoginSessionsSupervisor> {
        auto self = weakSelf.lock();
        if (!self)
            return nullptr;
        std::lock_guard lock(self->m_mutex);
        return self->m_loginSessionsSupervisor;
    };
    auto statusDelegate = DriveOperationsComposer::fileSystemInfoService(std::move(parts));
    std::lock_guard lock(m_mutex);
    m_fileSystemStatusDelegate = std::move(statusDelegate);
}

void AppDelegate::setupDriveRemover()
{
    DriveOperationsComposer::RemoverParts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.driveConnector = m_driveConnector;
        parts.drivesService = m_drivesService;
        parts.mountTable = m_mountTable;
    }
    parts.userDrivesPreferences = m_userDrivesPreferences;
    parts.workingDirectory = m_workingDirectory;
    parts.backendProvider = backendProvider();
    auto remover = DriveOperationsComposer::driveRemover(std::move(parts));
    std::lock_guard lock(m_mutex);
    m_driveRemover = std::move(remover);
}

void AppDelegate::setupRemoteManagement()
{
    AppRemoteManagement::Parts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.callsDispatcher = m_serverCallsDispatcher;
        parts.publisher = std::make_shared<AppServerNotificationPublisher>(m_orvaneDriveServer);
        parts.drivesService = m_drivesService;
        parts.desktopSyncManager = m_desktopSyncManager;
        parts.driveConnector = m_driveConnector;
        parts.driveRemover = m_driveRemover;
    }
    parts.listenersDispatcher = m_listenersDispatcher;
    parts.backendProvider = backendProvider();
    parts.workingDirectory = m_workingDirectory;
    parts.connectionMonitor = ConnectionMonitor::sharedInstance();
    if (auto groupDefaults = AppGroupDefaults::fuseAppGroupDefaults())
        parts.crashReportDefaults = UserDefaultsCrashReportDefaults::create(groupDefaults);
    parts.scheduleDeviceNotAllowed = [center = m_userNotificationCenter](const std::string& driveName) {
        if (center)
            center->scheduleNotification(UserNotification::deviceNotAllowedWithDriveName(driveName));
    };
    if (m_launchContext) {
        parts.cloudConfigurationPollingInterval = m_launchContext->cloudConfigurationPollingInterval();
        parts.remoteActionPollingInterval = m_launchContext->remoteActionPollingInterval();
    }
    parts.deviceID = m_standardDefaults ? m_standardDefaults->stringForKey(OVUserDefaultsKeys::clientId).value_or("") : "";
    parts.gitRevision = BuildInfo::gitRevision();
    parts.appVersion = m_versionStr;
    auto management = AppRemoteManagement::create(std::move(parts));
    std::lock_guard lock(m_mutex);
    m_remoteManagement = std::move(management);
}

void AppDelegate::setupLoginSessionsSupervisor()
{
    AppSignInFactory::Parts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.drivesService = m_drivesService;
        parts.driveConnector = m_driveConnector;
    }
    if (!parts.drivesService || !parts.driveConnector)
        return;
    parts.workingDirectory = m_workingDirectory;
    parts.proxyProvider = m_userPreferences;
    parts.launchContext = m_launchContext;
    if (m_standardDefaults)
        parts.clientId = m_standardDefaults->stringForKey(OVUserDefaultsKeys::clientId).value_or("");
    parts.trustedCertificates = AppSignInFactory::trustedCertificatesFromEnvironment();
    auto supervisor = AppSignInFactory::loginSessionsSupervisor(parts);
    std::lock_guard lock(m_mutex);
    m_loginSessionsSupervisor = std::move(supervisor);
}

void AppDelegate::migrateUserPreferences()
{
    std::shared_ptr<DKDrivesService> drivesService;
    {
        std::lock_guard lock(m_mutex);
        drivesService = m_drivesService;
    }
    if (!drivesService || !m_userPreferences)
        return;
    OVPreferencesMigrations migrations(DKAccountsProvider(drivesService).uniqueAccounts());
    OVPreferencesMigrator migrator(migrations, m_userPreferences);
    if (auto migrated = migrator.migrateFrom(m_userPreferences->dictionaryRepresentation()); !migrated)
        logger()->error("UserPreferences migration error.", {{"error", migrated.error().description()}});
}

void AppDelegate::initApplicationAdminConfiguration()
{
    std::filesystem::path folder = m_workingDirectory->supportFolderDirectory();
    std::error_code ignored;
    if (!std::filesystem::exists(folder / OVInitialSetupData::kFileName, ignored))
        return;
    auto manager = std::make_shared<OVInitialSetupManager>(folder);
    if (manager->data().error) {
        // Left in place, for the administrator to mend.
        logger()->error("Cannot read the initial setup file", {{"error", manager->data().error->description()}});
        return;
    }
    std::shared_ptr<DKDrivesService> drivesService;
    {
        std::lock_guard lock(m_mutex);
        drivesService = m_drivesService;
    }
    OVInitialSetupManager::Targets targets;
    targets.updateProxySettings = [preferences = m_userPreferences](const InitialSetupProxySettings& proxy) {
        preferences->updateProxySettings(OVProxySettings(proxy.enabled, proxy.address, proxy.port, proxy.requiresAuthentication,
                                                         proxy.username, proxy.password));
    };
    if (m_languageSettings) {
        targets.setLanguageWithLocale = [language = m_languageSettings](const std::string& locale) {
            language->setLanguageWithLocale(locale);
        };
        targets.restartApplication = [this] {
            if (m_application)
                m_application->restart();
        };
    }
    manager->apply(*drivesService, targets);
    m_initialSetupManager = std::move(manager);
}

void AppDelegate::setupCommandLineService()
{
    CommandLineServiceComposer::Parts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.orvaneDriveServer = m_orvaneDriveServer;
        parts.serverCallsDispatcher = m_serverCallsDispatcher;
        parts.hotKeysEventManager = m_hotKeysEventManager;
        parts.desktopSyncManager = m_desktopSyncManager;
        parts.drivesService = m_drivesService;
        parts.driveHosts = m_driveHosts;
        parts.driveConnector = m_driveConnector;
        parts.driveRemover = m_driveRemover;
        parts.lockingService = m_lockingService;
        parts.remoteManagement = m_remoteManagement;
        parts.loginSessionsSupervisor = m_loginSessionsSupervisor;
        parts.syncStatusNotifier = m_syncStatusNotifier;
        parts.userInterface = m_userInterface;
    }
    parts.listenersDispatcher = m_listenersDispatcher;
    parts.userPreferences = m_userPreferences;
    parts.launchContext = m_launchContext;
    parts.standardDefaults = m_standardDefaults;
    parts.workingDirectory = m_workingDirectory;
    parts.languageSettings = m_languageSettings;
    parts.userNotificationCenter = m_userNotificationCenter;
    parts.backendProvider = backendProvider();
    parts.onboardingPagesStorage = m_onboardingPagesStorage;
    parts.versionStr = m_versionStr;
    auto composed = CommandLineServiceComposer::compose(std::move(parts));
    m_onboardingTipsStorage = std::move(composed.onboardingTipsStorage);
    m_onboardingTipsCenter = std::move(composed.onboardingTipsCenter);
    std::lock_guard lock(m_mutex);
    m_openFileSources = std::move(composed.openFileSources);
    m_openFileManager = std::move(composed.openFileManager);
    m_offlineService = std::move(composed.offlineService);
    m_syncStatusService = std::move(composed.syncStatusService);
    m_uploadService = std::move(composed.uploadService);
    m_commandLineService = std::move(composed.commandLineService);
}

void AppDelegate::setupLifecycleHandler()
{
    DKApplicationLifecycleHandler::Collaborators parts;
    std::shared_ptr<DKSyncStatusService> syncStatusService;
    std::shared_ptr<DKUploadService> uploadService;
    std::shared_ptr<AppAlertPresentation> alertPresentation;
    {
        std::lock_guard lock(m_mutex);
        parts.drivesService = m_drivesService;
        parts.drivesConnector = m_driveConnector;
        syncStatusService = m_syncStatusService;
        uploadService = m_uploadService;
        alertPresentation = m_alertPresentation;
    }
    if (!parts.drivesService || !parts.drivesConnector || !alertPresentation)
        return;
    parts.userDrivesPreferences = m_userDrivesPreferences;
    parts.syncStatusService = std::make_shared<AppUnsyncedFiles>(syncStatusService);
    if (uploadService)
        parts.uploadService = std::make_shared<AppStoppableUploadService>(uploadService);
    // The sync engine ends beside the analytics' last send (it is not started again from then on).
    parts.analytics = std::make_shared<AppStoppableAnalytics>([this] {
        const auto start = std::chrono::steady_clock::now();
        stopSyncEngine();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        Logger::sharedLogger()->info("Application end step done", {{"step", "sync engine, beside the analytics"}, {"milliseconds", elapsed.count()}});
    }, [this] { return lastSendEndsBy(); });
    m_quitConfirmation = std::make_shared<QuitConfirmationDisplay>(alertPresentation->display(), [this] { endQuestionsForQuit(); });
    parts.alertDisplay = m_quitConfirmation;
    parts.application = std::make_shared<AppTerminationReply>(m_application);
    parts.callbackQueue = DispatchQueue::main();
    // Without a usable FUSE no drive is mounted in this run.
    parts.mountingAvailable = [fuseReady = m_fuseReady] { return fuseReady; };
    auto handler = DKApplicationLifecycleHandler::create(std::move(parts));
    std::lock_guard lock(m_mutex);
    m_applicationLifecycleHandler = std::move(handler);
}

void AppDelegate::setupHotKeys(bool freshStart)
{
    if (!m_standardDefaults)
        return;  // the command-line tool then answers that shortcuts are not available
    // Presses arrive on the main queue; X11 grabs are read on the registrar's own thread.
    auto manager = HotKeysEventManager::create(m_standardDefaults,
                                               HotKeyRegistrarFactory::registrarForCurrentSession(DispatchQueue::main()));
    if (freshStart)
        manager->reset();
    // The shortcut opens the search window (none without windows: the press is only logged).
    std::function<void()> openSearch = [weakSelf = weak_from_this()] {
        auto self = weakSelf.lock();
        if (self && self->m_userInterface)
            self->m_userInterface->showSearch();
        else
            logger()->info("Open search shortcut pressed: no windows in this run");
    };
    manager->setup(ZDLoggerFactory::sharedInstance().loggerWithLogFileName("hotkeys.log"),
                   {HotKeysFactory::makeOpenSearchHotKeyConfiguration(std::move(openSearch))});
    manager->registerDefaultHotKeys();
    if (m_userInterface) {
        m_userInterface->setHotKeyDescription([provider = std::make_shared<HotKeysDescriptionProvider>(manager)] {
            return provider->openSearchShortcutDescription().value_or("");
        });
    }
    std::lock_guard lock(m_mutex);
    m_hotKeysEventManager = std::move(manager);
}

void AppDelegate::setupURLEventsListener()
{
    URLEventsListenerComposer::Parts parts;
    {
        std::lock_guard lock(m_mutex);
        parts.orvaneDriveServer = m_orvaneDriveServer;
        parts.serverCallsDispatcher = m_serverCallsDispatcher;
        parts.drivesService = m_drivesService;
        parts.driveConnector = m_driveConnector;
        parts.openFileManager = m_openFileManager;
    }
    // A later start of the program: the main user interface comes forward, unless the login item started it.
    parts.reopen = [weakSelf = weak_from_this()](bool show) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        logger()->info("Application started again", {{"show", show}});
        if (show && self->m_userInterface)
            self->m_userInterface->showMainUserInterface();
    };
    auto composed = URLEventsListenerComposer::compose(std::move(parts));
    std::lock_guard lock(m_mutex);
    m_urlEventsListener = std::move(composed.urlEventsListener);
    m_urlEventsCallsDelegate = std::move(composed.urlEventsCallsDelegate);
}

void AppDelegate::migrateDrives()
{
    // The drives of an older installation move into the drive store; the rest of the start waits for it.
    std::shared_ptr<DKDrivesService> drivesService;
    {
        std::lock_guard lock(m_mutex);
        drivesService = m_drivesService;
    }
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    auto completion = [weakSelf] {
        logger()->info("Migration complete");
        DispatchQueue::global()->async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->startServerAndSyncEngine();
        });
    };
    if (!drivesService) {
        completion();
        return;
    }
    // Drives saved without account identifiers are completed from the service with their own token.
    auto backends = backendProvider();
    DriveBackendProvider backendForDrive = [backends, drivesService](const Drive& drive) -> std::shared_ptr<OVBackendService> {
        auto token = drivesService->readTokenForDrive(drive);
        return backends->backendForDrive(drive, token ? std::make_shared<Token>(*token) : nullptr);
    };
    auto migrator = DKDriveMigratorFactory::driveMigratorWithDrivesService(drivesService, std::move(backendForDrive),
                                                                           m_userDrivesPreferences);
    migrator->migrate(std::move(completion));
}

void AppDelegate::initPowerNotifications()
{
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    DKSystemPowerNotificationManager::Handlers handlers;
    handlers.didAwake = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->sendConnectionNotification();
    };
    handlers.willPowerOff = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->systemWillPowerOff();
        if (self->m_application)
            self->m_application->terminate();
    };
    m_powerNotificator = std::make_unique<DKSystemPowerNotificationManager>(std::move(handlers), DispatchQueue::main());
    m_powerNotificator->subscribe();
}

// ---- After drive migration ---------------------------------------------------------------------------

void AppDelegate::startServerAndSyncEngine()
{
    std::shared_ptr<OrvaneDriveServer> server;
    std::shared_ptr<OrvaneDriveIPCConfiguration> configuration;
    {
        std::lock_guard lock(m_mutex);
        if (m_terminating)
            return;
        server = m_orvaneDriveServer;
        configuration = m_ipcConfiguration;
    }
    logger()->debug("Starting OrvaneConnect Server");
    auto started = server ? server->startServer()
                          : Status(makeUnexpected(Error::make("com.orvane.app", -1, "No IPC server")));
    if (started)
        configuration->storePorts();  // clients read the endpoints only once the sockets are bound
    else
        logger()->error("Cannot run OrvaneConnect Server", {{"error", started.error().message}});
    std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;
    {
        std::lock_guard lock(m_mutex);
        desktopSyncManager = m_desktopSyncManager;
    }
    if (desktopSyncManager) {
        if (auto running = desktopSyncManager->run(); !running)
            logger()->error("Cannot run Desktop Sync service", {{"error", running.error().description()}});
    }
    // Every loaded drive is handed to the sync engine; then the services start, on the main queue.
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    auto next = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->startServices();
    };
    std::shared_ptr<DKApplicationLifecycleHandler> lifecycleHandler;
    {
        std::lock_guard lock(m_mutex);
        lifecycleHandler = m_applicationLifecycleHandler;
    }
    if (lifecycleHandler)
        lifecycleHandler->synchronizeDrives(next);  // answers on the main queue
    else
        DispatchQueue::main()->async(next);
}

void AppDelegate::startServices()
{
    AppServicesStarter::Services services;
    {
        std::lock_guard lock(m_mutex);
        services.offlineService = m_offlineService;
        services.desktopSyncManager = m_desktopSyncManager;
        services.remoteManagement = m_remoteManagement;
        services.commandLineService = m_commandLineService;
        if (m_drivesService)
            for (const auto& [uuid, drive] : m_drivesService->loadedDrives())
                services.loadedDriveIds.push_back(drive->driveID());
    }
    services.userPreferences = m_userPreferences;
    services.startUIActionService = [this] { startUIActionService(); };
    AppServicesStarter::start(services);
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->reconnectDrives();
    });
    AppServicesStarter::startAnalytics(m_startupMarker);
}

void AppDelegate::startUIActionService()
{
    // The file-manager extension's "uiaction_" calls (the calls dispatcher keeps the service).
    AppFinderActions::Parts finderActions;
    {
        std::lock_guard lock(m_mutex);
        finderActions.callsDispatcher = m_serverCallsDispatcher;
        finderActions.drivesService = m_drivesService;
        finderActions.alertPresentation = m_alertPresentation;
        finderActions.listenersDispatcher = m_listenersDispatcher;
        finderActions.lockStatusFetcher = m_lockingService;
        finderActions.openFileSources = m_openFileSources;
    }
    if (m_workingDirectory)
        if (auto storage = m_workingDirectory->privateSettingsFolderDirectory("Storage"))
            finderActions.storageFolder = std::filesystem::path(*storage);
    finderActions.backendProvider = backendProvider();
    finderActions.notificationCenter = m_userNotificationCenter;
    finderActions.logLevel = [preferences = m_userPreferences] { return preferences ? preferences->logLevel() : 400; };
    if (std::weak_ptr<AppUserInterface> weakInterface = m_userInterface; m_userInterface)
        finderActions.showSearch = [weakInterface](const OVSearchLocation& location) {
            if (auto ui = weakInterface.lock())
                ui->showSearch(location);
        };
    auto service = AppFinderActions::startUIActionService(std::move(finderActions));
    std::lock_guard lock(m_mutex);
    m_uiActionService = std::move(service);
}

void AppDelegate::reconnectDrives()
{
    if (m_languageSettings)
        m_languageSettings->populateLanguagePack();
    std::shared_ptr<LoginSessionsSupervisor> loginSessions;
    std::shared_ptr<DKDrivesService> drivesService;
    std::shared_ptr<DKApplicationLifecycleHandler> lifecycleHandler;
    {
        std::lock_guard lock(m_mutex);
        loginSessions = m_loginSessionsSupervisor;
        drivesService = m_drivesService;
        lifecycleHandler = m_applicationLifecycleHandler;
    }
    // Every pending drive (of the initial-setup file, not signed in yet) gets its login session.
    if (loginSessions && drivesService)
        for (const auto& [id, pendingDrive] : drivesService->loadedPendingDrives())
            loginSessions->startPendingDriveLoginSession(*pendingDrive);
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    auto next = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->drivesReconnected();
    };
    if (lifecycleHandler)
        lifecycleHandler->reconnectDrives(next);  // answers on the main queue
    else
        DispatchQueue::main()->async(next);
}

void AppDelegate::drivesReconnected()
{
    logger()->info("Drives reconnected after startup");
    {
        std::shared_ptr<DKSyncStatusService> statusService;
        {
            std::lock_guard lock(m_mutex);
            statusService = m_syncStatusService;
        }
        SkippedFilesReminder::scheduleWithSyncStatusService(statusService, m_userNotificationCenter);
    }
    // With no drive and no initial-setup configuration the user is led to add a first drive: the login
    // window opens (not under the test harness, nor in a silent start).
    std::shared_ptr<LoginSessionsSupervisor> loginSessions;
    std::shared_ptr<DKDrivesService> drivesService;
    {
        std::lock_guard lock(m_mutex);
        loginSessions = m_loginSessionsSupervisor;
        drivesService = m_drivesService;
    }
    const bool hasDrive = !drivesService || !drivesService->loadedDrives().empty();
    const bool hasInitialSetupConfiguration = m_initialSetupManager && m_initialSetupManager->hasConfiguration();
    const bool harnessOrSilent = m_launchContext && (m_launchContext->testModeEnabled() || m_launchContext->isSilent());
    if (loginSessions && !hasDrive && !hasInitialSetupConfiguration && !harnessOrSilent) {
        logger()->info("No drive yet: starting the sign-in of a new drive");
        loginSessions->startNewDriveLoginSession();
    }
    if (m_listenersDispatcher)
        m_listenersDispatcher->fireEvent(std::make_shared<DKApplicationDidFinishLaunchingEvent>());
    // The URLs this start was launched with, now that the drives they may name are connected.
    std::shared_ptr<URLEventsListener> urlEventsListener;
    {
        std::lock_guard lock(m_mutex);
        urlEventsListener = m_urlEventsListener;
    }
    m_restart.openURLsHandled();
    if (urlEventsListener) {
        for (const auto& url : m_options.openURLs)
            urlEventsListener->handle(url);
    }
}

#include "App/AppDelegate.h"

#include <spawn.h>
#include <csignal>
#include <unistd.h>

#include "App/OrvaneApplication.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/System/DKSystemPowerNotificationManager.h"
#include "App/System/OVDResetDrives.h"
#include "App/System/OVMountHelper.h"
#include "App/TimeProfiler/DKTimeProfiler.h"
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
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/OVPreferencesKeys.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Modules/Networking/Internal/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Modules/Networking/Internal/APIClient/ConnectionMonitor/InterfaceAvailabilityReporter.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Network/RouteNetlinkMonitor.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Services/CommandLineService/DKCommandLineServiceFactory.h"

extern char** environ;

namespace {

// How long the relaunch waits, so that this process has ended when the new one starts.
constexpr const char* kRelaunchScript = "sleep 2; exec \"$0\" \"$@\"";

std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

std::string levelName(int level)
{
    switch (level) {
    case 100: return "Critical";
    case 200: return "Error";
    case 300: return "Warning";
    case 400: return "Info";
    case 500: return "Debug";
    case 600: return "Verbose";
    default: return "Off";
    }
}

std::optional<std::string> readText(const std::filesystem::path& path)
{
    auto text = readWholeFile(path);
    if (!text || text->empty())
        return std::nullopt;
    return *text;
}

}  // namespace

AppDelegate::AppDelegate(AppLaunchOptions options)
    : m_options(std::move(options)), m_startupMarker(DKTimeProfiler::marker())
{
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
    GeneralActionsLogger::user("Application started");
    setupUserPreferences();
    int level = m_userPreferences->logLevel();
    DKLogger::setGlobalLogLevel(level);
    Logging::updateLevel(level);
    logger()->debug("Log level changed", {{"level", levelName(level)}});
    auto preferences = m_userPreferences->preferences();
    if (preferences.is_object())
        preferences.erase(OVPreferencesKeys::proxyPassword);
    logger()->verbose("[PREFS] configuration loaded", preferences);
}

// The launch proper. Each step takes what the steps before it built; services that are not built yet
// join at their WIRING POINT in this order.
void AppDelegate::applicationDidFinishLaunching()
{
    logger()->info("Application Started");
    bool freshStart = loadClientId();
    setupOrvaneDriveServer();
    setupLanguageSettings();
    // WIRING POINT (settings): the per-drive reconnect choices (DKUserDrivesPreferences) are built here.
    if (!passLanguageGate(freshStart))
        return;

    // System checks.
    m_shellCommandRunner = std::make_shared<DKShellCommandRunner>();
    resetDrives();

    // Application basics.
    initApplicationVersion();
    setupUserNotifications();
    initApplicationReachability();
    m_listenersDispatcher = OVListenersDispatcher::create();

    // WIRING POINT (cli): the command-line tool's installer (a link in ~/.local/bin) runs here.
    // WIRING POINT (networking): the backend provider is built here, before the drives service.
    setupDrivesService();
    // WIRING POINT (drives): drive connector, drive remover, locking, cloud configuration, offline and
    // upload services, sync status, login requesters and sessions, drives provider, lifecycle handler and
    // the windows' providers are built here, in that order, from the drives service; then the drives
    // service is started ("Starting Drives Service").
    // WIRING POINT (settings): the preferences migration runs here, after the drives service.
    initApplicationAdminConfiguration();
    setupCommandLineService();
    migrateDrives();
    initPowerNotifications();
    m_launched = true;
}

void AppDelegate::setupLogging()
{
    auto folder = LoggingPaths::userInterfaceLogsFolder();
    (void)ApplicationSupportPaths::createDirectories(folder);
    auto temporaryBackend = DKLoggerTemporaryBackend::temporaryBackendWithPath(folder);
    auto fileBackend = ZDLoggerFactory::sharedInstance().loggingBackendWithLogFileName(
        "orvane_connect_ui.log", folder, std::make_shared<DKLoggerTxtFileFormatter>());
    if (temporaryBackend)
        DKLogger::sharedInstance()->addBackend(temporaryBackend);
    if (fileBackend)
        logger()->updateBackends({fileBackend});
}

void AppDelegate::setupUserPreferences()
{
    // WIRING POINT (settings): the preferences read from their keyed archive with the data cipher
    // (Components/UserPreferences) replace these defaults.
    auto storage = std::make_shared<DKUserPreferencesInMemoryStorage>(DKUserPreferences::defaultPreferences());
    m_userPreferences = std::make_shared<DKUserPreferences>(storage, nullptr);
    m_userPreferences->read();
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
        (void)m_standardDefaults->setObject(kClientIdKey, clientId.id);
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
        [] { logger()->info("Offline folders window asked for; no windows in this build"); });
    dispatcher->setDefaultDelegate(defaultCalls);
    std::lock_guard lock(m_mutex);
    m_ipcConfiguration = std::move(configuration);
    m_orvaneDriveServer = std::move(server);
    m_serverCallsDispatcher = std::move(dispatcher);
    m_defaultCallsDelegate = std::move(defaultCalls);
}

void AppDelegate::setupLanguageSettings()
{
    // WIRING POINT (settings): the uninstaller's localization saver and the language settings
    // (DKLanguageSettings over the standard defaults and the IPC server) are built here.
}

bool AppDelegate::passLanguageGate(bool freshStart)
{
    if (freshStart)
        logger()->info("Fresh startup detected");
    // WIRING POINT (settings): with language settings, a fresh start resets hot keys and reconnect
    // choices, sets English and restarts (m_application->restart()); a launch without a language does the
    // same. Until then every launch goes on.
    return true;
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

void AppDelegate::setupDrivesService()
{
    // WIRING POINT (drives): open the drive database ("Private/Storage/Drives.db"; when it cannot be
    // opened log "Could not open drive database" and terminate), build the drives service through its
    // factory (which registers it under "drives" on m_serverCallsDispatcher) and make it the backend
    // provider's token provider.
}

void AppDelegate::initApplicationAdminConfiguration()
{
    // WIRING POINT (drives): the initial-setup file (drives become pending drives, proxy settings,
    // language) is applied here, then moved to its backup; a language in it asks for a restart.
}

void AppDelegate::setupCommandLineService()
{
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    {
        std::lock_guard lock(m_mutex);
        dispatcher = m_serverCallsDispatcher;
    }
    DKCommandLineServiceCollaborators collaborators;
    collaborators.connectionMonitor = ConnectionMonitor::sharedInstance();
    // WIRING POINT (drives): collaborators.drives = an adapter of CommandLineDriveOperations over the
    // drives service, drive connector and drive remover.
    // WIRING POINT (offline): collaborators.offline = an adapter of CommandLineOfflineOperations over the
    // offline service and the path parameters.
    collaborators.currentVersion = [version = m_versionStr] { return version; };
    if (auto storage = m_workingDirectory->privateSettingsFolderDirectory("Storage"))
        collaborators.pendingCommandsFile = std::filesystem::path(*storage) / DKCommandLineService::kPendingCommandsFileName;
    auto service = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(dispatcher, collaborators);
    std::lock_guard lock(m_mutex);
    m_commandLineService = std::move(service);
}

void AppDelegate::migrateDrives()
{
    // WIRING POINT (drives): the drive migrator runs here asynchronously and calls this completion.
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    auto completion = [weakSelf] {
        logger()->info("Migration complete");
        DispatchQueue::global()->async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->startServerAndSyncEngine();
        });
    };
    completion();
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
    // WIRING POINT (sync engine): the sync-engine manager runs here ("Cannot run Desktop Sync service").
    // WIRING POINT (drives): the lifecycle handler synchronizes the drives with the sync engine here and
    // calls the next step on the main queue when done.
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->startServices();
    });
}

void AppDelegate::startServices()
{
    // WIRING POINT (offline, upload, cloud configuration, crash reports, remote actions, UI actions): each
    // is started here in that order, before the command-line service; a failure is logged and the next
    // one starts. A started offline service receives the current settings.
    std::shared_ptr<DKCommandLineService> commandLineService;
    {
        std::lock_guard lock(m_mutex);
        commandLineService = m_commandLineService;
    }
    if (commandLineService) {
        logger()->debug("Starting Command Line Service");
        auto started = commandLineService->start();
        if (!started)
            logger()->error("Cannot start Command Line Service", {{"error", started.error().message}});
    }
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->reconnectDrives();
    });
    // WIRING POINT (analytics): the analytics facade starts here and receives the start-up time.
    auto startupMilliseconds = DKTimeProfiler::duration(m_startupMarker) / 1000000;
    logger()->info("Startup time", {{"milliseconds", static_cast<double>(startupMilliseconds)}});
}

void AppDelegate::reconnectDrives()
{
    // WIRING POINT (settings): the language pack is loaded here.
    // WIRING POINT (drives): pending drives start their login sessions, and the lifecycle handler
    // reconnects the drives, calling drivesReconnected() on the main queue when done.
    drivesReconnected();
}

void AppDelegate::drivesReconnected()
{
    logger()->info("Drives reconnected after startup");
    // WIRING POINT (sync status): the skipped-files reminder is scheduled here; with no drive and no
    // initial-setup configuration a new drive login session starts.
    if (m_listenersDispatcher)
        m_listenersDispatcher->fireEvent(std::make_shared<DKApplicationDidFinishLaunchingEvent>());
}

// ---- Termination -------------------------------------------------------------------------------------

void AppDelegate::applicationWillRestart()
{
    logger()->info("Application will restart.");
    m_shouldRelaunchAfterExit = true;
}

TerminateReply AppDelegate::applicationShouldTerminate()
{
    m_willRelaunchAfterExit = m_shouldRelaunchAfterExit;
    m_shouldRelaunchAfterExit = false;
    // WIRING POINT (drives): with a lifecycle handler, log "Application is terminating. Unmounting
    // drives.", call its quitApplication(systemWillPowerOff) (headless: its alert answers its default
    // button) and answer TerminateReply::later; it replies through m_application.
    logger()->info("Application is terminating immediately.");
    return TerminateReply::now;
}

void AppDelegate::systemWillPowerOff()
{
    m_systemWillPowerOff = true;
}

void AppDelegate::applicationWillTerminate()
{
    logger()->info("Application will terminate.");
    if (m_powerNotificator)
        m_powerNotificator->unsubscribe();
    // WIRING POINT (sync engine): the sync-engine manager is told the application is terminating and
    // asked to end the engine here.
    m_connectionObservationToken.reset();
    m_interfaceAvailabilityReporter.reset();
    // The IPC server closes its sockets before the process ends; released outside the lock, since
    // closing waits for a call in progress.
    std::shared_ptr<DKCommandLineService> commandLineService;
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    std::shared_ptr<ApplicationDefaultCallsDelegate> defaultCalls;
    std::shared_ptr<OrvaneDriveServer> server;
    {
        std::lock_guard lock(m_mutex);
        m_terminating = true;
        commandLineService = std::move(m_commandLineService);
        dispatcher = std::move(m_serverCallsDispatcher);
        defaultCalls = std::move(m_defaultCallsDelegate);
        server = std::move(m_orvaneDriveServer);
    }
    if (dispatcher) {
        dispatcher->removeDelegateForPrefix(DKCommandLineServiceFactory::kPrefix);
        dispatcher->server()->setDelegate({});
    }
    commandLineService.reset();
    dispatcher.reset();
    defaultCalls.reset();
    server.reset();
    removeServerSockets();
    if (m_willRelaunchAfterExit)
        restartApplication();
    logger()->flush();
    DKLogger::sharedInstance()->flush();
}

void AppDelegate::removeServerSockets()
{
    // The messaging library leaves the files of its Unix sockets behind when they close.
    std::shared_ptr<OrvaneDriveIPCConfiguration> configuration;
    {
        std::lock_guard lock(m_mutex);
        configuration = m_ipcConfiguration;
    }
    if (!configuration)
        return;
    constexpr std::string_view kScheme = "ipc://";
    for (const auto& endpoint : {configuration->orvaneDriveServerAPIEndpoint(),
                                 configuration->orvaneDriveServerNotificationsEndpoint()}) {
        if (!endpoint || !endpoint->starts_with(kScheme))
            continue;
        std::filesystem::path socket = endpoint->substr(kScheme.size());
        std::error_code error;
        if (std::filesystem::is_socket(std::filesystem::symlink_status(socket, error)))
            std::filesystem::remove(socket, error);
    }
}

void AppDelegate::restartApplication()
{
    // The path is an argument of a fixed script, so no character of it can change the command.
    std::vector<std::string> arguments{"sh", "-c", kRelaunchScript, m_options.executablePath.string()};
    arguments.insert(arguments.end(), m_options.arguments.begin(), m_options.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv.data(), environ) != 0)
        logger()->error("Cannot relaunch the application");  // the application stays ended
    posix_spawnattr_destroy(&attributes);
}

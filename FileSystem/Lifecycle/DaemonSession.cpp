#include "FileSystem/Lifecycle/DaemonSession.h"

#include <cstdlib>
#include <filesystem>

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/CloudPath/CloudPath.h"
#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/IPCNames/OVCloudConfigurationEvent.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Logger/LogRedaction.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "FileSystem/Diagnostics/Profiling/DaemonProfiling.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"
#include "FileSystem/Volume/Applications/DKApplicationPoliciesFactory.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotifier.h"
#include "FileSystem/Lifecycle/DaemonNetworking.h"
#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperationUnmount.h"
#include "FileSystem/Lifecycle/StaleMountRepair.h"
#include "FileSystem/Networking/ApplicationReachability.h"
#include "FileSystem/Networking/BackendChangeReports.h"
#include "FileSystem/Networking/DKDiscoveredServicesSynchronizer.h"
#include "FileSystem/Networking/DKVortiqSyncedDetector.h"
#include "FileSystem/Networking/HybridNetworkingBridge.h"
#include "FileSystem/Networking/VortiqDeviceSQLiteModel.h"
#include "FileSystem/Networking/InterfaceNetworkReachability.h"
#include "FileSystem/Networking/NetworkingCloudConfiguration.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Metadata/Repositories/SQLRepository.h"
#include "FileSystem/Metadata/Repositories/ThreadSafeRepository.h"
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Network/RouteNetlinkMonitor.h"
#include "Platform/Network/URLParts.h"

namespace daemonlifecycle {

namespace {

// The global setting that shortens the file-system calls' wait for the service (tests of a stalled service).
constexpr const char* kFileSystemRequestTimeoutKey = "fileSystemRequestTimeout";

// The application's cipher, reached only when a sealed value is opened (the keychain is not touched by
// drives without one).
class LazySharedDataCipher final : public OVDataCipher {
public:
    std::optional<std::string> encryptString(const std::string& text, const std::string& key) const override
    {
        return OVSimpleDataCipher::shared()->encryptString(text, key);
    }
    std::optional<std::string> decryptString(const std::string& text, const std::string& key) const override
    {
        return OVSimpleDataCipher::shared()->decryptString(text, key);
    }
};

}  // namespace

std::shared_ptr<DaemonSession> DaemonSession::create(std::shared_ptr<DaemonState> state,
                                                     std::shared_ptr<DaemonShutdown> shutdown)
{
    return std::shared_ptr<DaemonSession>(new DaemonSession(std::move(state), std::move(shutdown)));
}

DaemonSession::DaemonSession(std::shared_ptr<DaemonState> state, std::shared_ptr<DaemonShutdown> shutdown)
    : m_state(std::move(state)), m_shutdown(std::move(shutdown))
{
}

DaemonSession::~DaemonSession() = default;

nlohmann::json DaemonSession::redactedDriveDetails(const nlohmann::json& reply)
{
    return LogRedaction::redactParams(reply);
}

REDAccount DaemonSession::currentEventsAccount()
{
    REDAccount events;
    auto account = OrvaneUserInfo::getCurrentUser()->account();
    if (!account)
        return events;
    if (account->token) {
        events.accessToken = account->token->accessToken;
        events.workgroupId = account->token->workgroupID;
    }
    if (account->drive) {
        events.actualDomain = account->drive->actualDomain();
        events.deviceId = account->drive->deviceID;
        events.userId = account->drive->userId.value_or(0);
    }
    return events;
}

void DaemonSession::setupOrvaneDriveClient(const std::string& serverEndpoint, const std::string& notificationsEndpoint)
{
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
        serverEndpoint, notificationsEndpoint, DKIPCTransportConfiguration::client));
    client->setDelegate(weak_from_this());
    {
        MutexLock lock(m_state->mutex);
        m_state->orvaneDriveClient = client;
    }
    OVOrvaneDriveClientBridge::sharedInstance().setupCallBlockForClient(client);
}

void DaemonSession::fetchDriveDetails()
{
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    m_state->client()->callMethod(
        "drives_details", nlohmann::json{{"driveId", m_state->launchArguments->driveId}},
        [weak](const nlohmann::json& reply) {
            if (auto self = weak.lock())
                self->didReceiveDriveDetails(reply);
        },
        [weak](const Error& error) {
            auto self = weak.lock();
            if (!self)
                return;
            Logger::sharedLogger()->error("Error fetching drive details, app will terminate",
                                          {{"error", error.message}});
            self->m_shutdown->terminateWithCriticalError();
        });
}

void DaemonSession::didReceiveDriveDetails(const nlohmann::json& reply)
{
    Logger::sharedLogger()->verbose("Mounting drive with params", redactedDriveDetails(reply));
    auto user = OrvaneUserInfo::getCurrentUser();
    user->setDataCipher(std::make_shared<LazySharedDataCipher>(), kDataCipherKeyText);
    user->updateWithDictionary(reply);
    auto account = user->account();
    if (!account || !account->drive || !CloudPath::isPlainComponent(account->drive->driveName)) {
        Logger::sharedLogger()->error("Error fetching drive details, app will terminate",
                                      {{"error", "the reply names no usable drive"}});
        m_shutdown->terminateWithCriticalError();
        return;
    }
    {
        MutexLock lock(m_state->mutex);
        m_state->name = account->drive->driveName;
        m_state->uuid = account->drive->driveUUID;
    }
    setupOrvaneDriveNotifier();
    if (!setupNetworking())
        return;
    initApplicationReachability();
    checkUserAndMount();
    requestCloudConfiguration();
    requestSyncAvailability();
}

std::optional<nlohmann::json> DaemonSession::driveCloudConfiguration(const nlohmann::json& reply,
                                                                   const std::string& domainURL,
                                                                   std::optional<std::uint64_t> userId)
{
    if (!reply.is_object() || !userId || !reply.contains(domainURL) || !reply[domainURL].is_object())
        return std::nullopt;
    const auto& users = reply[domainURL];
    auto key = std::to_string(*userId);
    if (!users.contains(key))
        return std::nullopt;
    return users[key];
}

void DaemonSession::requestCloudConfiguration()
{
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    m_state->client()->callMethod(
        std::string(OVCloudConfigurationEvent::loadConfigurations), nlohmann::json::object(),
        [weak](const nlohmann::json& reply) {
            Logger::sharedLogger()->debug("[REQUEST] cloud config", {{"cloud_configurations", reply.dump()}});
            auto self = weak.lock();
            if (!self)
                return;
            auto user = OrvaneUserInfo::getCurrentUser();
            auto account = user->account();
            if (!account || !account->drive)
                return;
            auto configuration = driveCloudConfiguration(
                reply, configurationDomain(account->drive->actualDomainURLString, account->drive->domainURLString),
                account->drive->userId);
            if (!configuration)
                return;
            if (auto bridge = self->m_state->networkingBridge())
                NetworkingCloudConfiguration::applyLoadedConfiguration(
                    *bridge, *configuration, OVLaunchContext::currentContext()->isSameSubnetForHybridConnectionRequired());
            user->updateCloudConfiguration(*configuration);
        },
        [weak](const Error& error) {
            Logger::sharedLogger()->error("Error requesting cloud configuration", {{"error", error.message}});
            auto self = weak.lock();
            if (auto bridge = self ? self->m_state->networkingBridge() : nullptr)
                bridge->backendsDiscovery().setEnabled(false);
        });
}

namespace {

// The appliance device store in the drive's upload database; none when it cannot be opened.
std::shared_ptr<cqrs::Repository<OVVortiqDevice>> openDeviceStore(const OrvaneDriveWorkingDirectory& workingDirectory,
                                                                   const Drive& drive)
{
    auto folder = workingDirectory.dbFileDirectory("", drive.driveName, drive.driveUUID);
    if (!folder)
        return nullptr;
    auto database =
        UploadDatabaseMigrator::openAndMigrate((std::filesystem::path(*folder) / UploadDatabaseMigrator::kFileName).string());
    if (!database) {
        Logger::sharedLogger()->error("Opening the device store failed", {{"error", database.error().message}});
        return nullptr;
    }
    using Store = SQLRepository<VortiqDeviceSQLiteModel>;
    return std::make_shared<ThreadSafeRepository<OVVortiqDevice>>(
        std::make_shared<Store>(std::make_shared<SQLiteDriver<VortiqDeviceSQLiteModel>>(*database)));
}

}  // namespace

// The drive's networking: the hybrid bridge whose dispatcher every component sends through (the cloud, or
// an appliance while the drive's cloud configuration enables them and one is healthy and faster), with
// the reports of backend changes and discovered hosts to the application, and the daemon's connection
// monitor.
bool DaemonSession::setupNetworking()
{
    auto drive = OrvaneUserInfo::getCurrentUser()->account()->drive;
    auto cloudBackend = DaemonNetworking::cloudBackendForDomain(drive->domainURLString, drive->deviceID);
    if (!cloudBackend) {
        m_shutdown->failMount("the drive's domain gives no usable address", {});
        return false;
    }
    auto& loggers = ZDLoggerFactory::sharedInstance();
    auto discoveryLogger = loggers.loggerWithLogFileName("service-discovery.log");
    auto networkingLogger = loggers.loggerWithLogFileName("networking.log");
    auto discoveryInterval = std::chrono::duration<double>(OVLaunchContext::currentContext()->vortiqDiscoveryInterval());
    // The appliances found so far live in the upload database, so a restart can route through them while
    // the cloud cannot be asked.
    auto devices = openDeviceStore(*m_state->workingDirectory, *drive);
    if (!devices) {
        m_shutdown->failMount("the drive's database cannot be opened", {});
        return false;
    }
    // The daemon's connection monitor comes first: the bridge sets its state from the first switch on.
    {
        auto monitor =
            DaemonConnectionMonitor::create(DispatchQueue::createSerial("com.orvane.orvanedrivefs.connection.callbacks"));
        MutexLock lock(m_state->mutex);
        m_state->daemonConnectionMonitor = std::move(monitor);
    }
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    auto synchronizer = std::make_shared<DKDiscoveredServicesSynchronizer>(
        [weak]() -> std::optional<std::pair<std::shared_ptr<OrvaneDriveClient>, std::string>> {
            auto self = weak.lock();
            if (!self)
                return std::nullopt;
            MutexLock lock(self->m_state->mutex);
            return std::make_pair(self->m_state->orvaneDriveClient, self->m_state->uuid);
        });
    HybridNetworkingBridge::Collaborators collaborators;
    collaborators.cloudBackend = cloudBackend;
    collaborators.applianceFactory = [](BackendConfigurationPtr configuration) -> OVHybridNetworkingBridge::Backend {
        return DaemonNetworking::applianceBackend(std::move(configuration));
    };
    collaborators.headers = DaemonNetworking::requestHeaders(drive->deviceID);
    collaborators.devicesRepository = std::move(devices);
    collaborators.discoveryInterval = discoveryInterval;
    collaborators.dispatcherLogger = loggers.loggerWithLogFileName("backends-dispatcher.log");
    collaborators.discoveryLogger = discoveryLogger;
    collaborators.discoveryAnalytics = ServiceDiscoveryEventSender::systemCollaborators();
    collaborators.reportServices = [synchronizer](const std::vector<DiscoveredService>& services) {
        synchronizer->reportDiscoveredServices(services);
    };
    // Through the monitor's setter, from the bridge's queues: the monitor tells its observers itself.
    collaborators.connectionState = [weak](ConnectionState state) {
        auto self = weak.lock();
        std::shared_ptr<DaemonConnectionMonitor> monitor;
        if (self) {
            MutexLock lock(self->m_state->mutex);
            monitor = self->m_state->daemonConnectionMonitor;
        }
        if (monitor)
            monitor->setConnectionState(state);
    };
    auto bridge = HybridNetworkingBridge::create(std::move(collaborators));
    auto dispatcher = bridge->backendsDispatcher();
    // The folders the appliance keeps synced, from the listings' headers; forgotten at each change of
    // backend, before the application hears of it.
    std::shared_ptr<DKVortiqSyncedDetector> syncedDetector;
    {
        MutexLock lock(m_state->mutex);
        syncedDetector = std::make_shared<DKVortiqSyncedDetector>(
            m_state->orvaneDriveClient, [] { return OVLaunchContext::currentContext()->showVortiqSyncedIcons(); },
            drive->driveUUID);
    }
    BackendChangeReports::install(*bridge, [weak, syncedDetector]() -> std::optional<BackendChangeReports::Context> {
        auto self = weak.lock();
        if (!self)
            return std::nullopt;
        MutexLock lock(self->m_state->mutex);
        return BackendChangeReports::Context{self->m_state->orvaneDriveClient, self->m_state->uuid,
                                             [syncedDetector] { syncedDetector->reset(); }};
    });
    bridge->setupDiscoveryWithDiscoveryInterval(discoveryInterval, drive->driveUUID, discoveryLogger);
    MutexLock lock(m_state->mutex);
    m_state->backendDispatcher = std::move(dispatcher);
    m_state->bridge = std::move(bridge);
    m_state->networkingLogger = std::move(networkingLogger);
    m_state->vortiqSyncedDetector = std::move(syncedDetector);
    return true;
}


// The internet connection as the interface table shows it, fed to the shared connection monitor and the
// daemon's own; a connection that returns refreshes the appliance discovery.
void DaemonSession::initApplicationReachability()
{
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    ApplicationReachability::Collaborators collaborators;
    collaborators.reachability = std::make_shared<InterfaceNetworkReachability>(std::make_shared<RouteNetlinkMonitor>());
    collaborators.connectionMonitor = ConnectionMonitor::sharedInstance();
    collaborators.interfaceAvailabilityChanged = [weak](bool available) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto monitor = self->m_state->connectionMonitor())
            monitor->setInterfaceAvailability(available);
    };
    collaborators.refreshDiscovery = [weak](std::function<void(bool)> completion) {
        auto self = weak.lock();
        if (auto bridge = self ? self->m_state->networkingBridge() : nullptr)
            bridge->backendsDiscovery().refresh(std::move(completion));
    };
    auto reachability = ApplicationReachability::start(std::move(collaborators));
    MutexLock lock(m_state->mutex);
    m_state->applicationReachability = std::move(reachability);
}

void DaemonSession::setSyncAvailability(bool enabled)
{
    ConnectionMonitor::sharedInstance()->setSyncAvailabilityWithState(enabled);
    if (auto monitor = m_state->connectionMonitor())
        monitor->setSyncAvailability(enabled);
}

void DaemonSession::requestSyncAvailability()
{
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    m_state->client()->callMethod(
        "connection_status", nlohmann::json::object(),
        [weak](const nlohmann::json& reply) {
            bool enabled = reply.is_object() && reply.contains("syncEnabled") && reply["syncEnabled"].is_boolean() &&
                           reply["syncEnabled"].get<bool>();
            Logger::sharedLogger()->debug("[REQUEST] Sync availability", {{"status", reply}});
            if (auto self = weak.lock())
                self->setSyncAvailability(enabled);
        },
        [](const Error& error) {
            Logger::sharedLogger()->error("Error requesting sync availability", {{"error", error.message}});
        });
}

void DaemonSession::setupOrvaneDriveNotifier()
{
    auto notifier = std::make_shared<DKOrvaneDriveNotifier>(m_state->client());
    MutexLock lock(m_state->mutex);
    m_state->orvaneDriveNotifier = std::move(notifier);
}

// Build the mounter over the drive and mount.
void DaemonSession::checkUserAndMount()
{
    auto account = OrvaneUserInfo::getCurrentUser()->account();
    std::string key = account->drive->username + "@" + account->domain();
    mountFilesystem(key);
}

void DaemonSession::mountFilesystem(const std::string& drivePreferencesKey)
{
    auto user = OrvaneUserInfo::getCurrentUser();
    auto drive = user->account()->drive;
    auto paths = m_state->cachePaths();
    if (!paths) {
        m_shutdown->failMount("no cache folder for the drive", {});
        return;
    }
    std::filesystem::path mountPoint = drive->mountPoint;
    std::filesystem::path mountDirectory;
    if (mountPoint.empty()) {
        const char* home = std::getenv("HOME");
        mountDirectory = std::filesystem::path(home ? home : "/") / "Orvane";
    } else {
        mountDirectory = mountPoint.filename() == drive->driveName ? mountPoint.parent_path() : mountPoint;
    }

    auto syncFolder = m_state->workingDirectory->syncFoldeDirectory(drive->driveName, drive->driveUUID);
    auto databaseFolder = m_state->workingDirectory->dbFileDirectory("", drive->driveName, drive->driveUUID);
    auto unwantedFolder = m_state->workingDirectory->unwantedFolderDirectory(drive->driveName, drive->driveUUID);
    auto uploadFolder = m_state->workingDirectory->uploadFolderPathFromDirectory(0, drive->driveName, drive->driveUUID);
    auto logsFolder = m_state->workingDirectory->logFolderDirectory();
    if (!syncFolder || !unwantedFolder || !databaseFolder || !uploadFolder) {
        m_shutdown->failMount("no working folders for the drive", mountDirectory / drive->driveName);
        return;
    }
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    DaemonMountComponentsFactory::Configuration configuration;
    configuration.driveName = drive->driveName;
    configuration.driveUUID = drive->driveUUID;
    configuration.userName = drive->username;
    configuration.cloudStartPath = drive->cloudStartPath;
    configuration.cacheFolder = paths->cacheFolder;
    configuration.syncFolder = *syncFolder;
    configuration.unwantedFolder = *unwantedFolder;
    configuration.databaseFolder = *databaseFolder;
    configuration.uploadCacheFolder = *uploadFolder;
    if (auto older = m_state->workingDirectory->uploadFolderPathFromDirectory(1, drive->driveName, drive->driveUUID))
        configuration.deprecatedUploadCacheFolder = std::filesystem::path(*older);
    configuration.logsFolder = logsFolder.value_or("");
    configuration.listenersDispatcher = m_state->listenersDispatcher;
    configuration.authenticationRejected = [weak] {
        if (auto self = weak.lock())
            self->m_shutdown->authenticationRejected();
    };
    // Failed uploads reach the user as the daemon's other alerts do: through the application.
    configuration.presentNotification = [weak](const std::string& title, const std::string& body) {
        auto self = weak.lock();
        auto client = self ? self->m_state->client() : nullptr;
        if (!client)
            return;
        nlohmann::json notification = userNotificationJSON(title, body);
        client->callMethod(
            "filesystem_user_notification", nlohmann::json{{"notification", notification}}, [](const nlohmann::json&) {},
            [](const Error& error) {
                Logger::sharedLogger()->error("Couldn't send the user notification", {{"error", error.message}});
            });
    };
    configuration.presentAlert = [weak](const std::string& messageText, const std::string& informativeText) {
        auto self = weak.lock();
        if (auto notifier = self ? self->m_state->notifier() : nullptr)
            notifier->postAlertInfo(DKAlertInfo{std::nullopt, messageText, informativeText});
    };
    configuration.currentAccount = [] { return currentEventsAccount(); };
    configuration.applicationPolicies = DKApplicationPoliciesFactory::applicationsPoliciesWithLaunchContext(
        *OVLaunchContext::currentContext(), drivePreferencesKey);
    if (auto value = OVLaunchContext::currentContext()->externalPreferenceValueForKey(DaemonProfiling::kSettingKey))
        configuration.profilingEnabled = OVLaunchContext::flagValue(*value).value_or(false);
    // The global settings may shorten how long a file-system call waits for a stalled service (seconds).
    if (auto value = OVLaunchContext::currentContext()->externalPreferenceValueForKey(kFileSystemRequestTimeoutKey))
        if (auto seconds = OVLaunchContext::realValue(*value); seconds && *seconds > 0)
            configuration.fileSystemRequestTimeout = std::chrono::duration<double>(*seconds);
    {
        MutexLock lock(m_state->mutex);
        configuration.backendDispatcher = m_state->backendDispatcher;
        if (auto bridge = m_state->bridge)
            configuration.lockingGatewayCreated = [bridge](const std::shared_ptr<OVLockingGateway>& gateway) {
                bridge->setLockingGateway(gateway);
            };
        if (auto detector = m_state->vortiqSyncedDetector)
            configuration.listingAnswered = [detector](const std::string& path, const URLResponse& response) {
                detector->detectSyncedFolder(path, response);
            };
        configuration.connectionMonitor = m_state->daemonConnectionMonitor;
        configuration.client = m_state->orvaneDriveClient;
    }
    auto created = DaemonMountComponentsFactory::create(std::move(configuration));
    if (!created) {
        m_shutdown->failMount(created.error().message, mountDirectory / drive->driveName);
        return;
    }
    auto factory = std::move(*created);
    OrvaneDriveMounter::Collaborators collaborators;
    collaborators.drive = {drive->driveName, drive->driveUUID, drive->cloudStartPath};
    collaborators.mountDirectory = mountDirectory;
    collaborators.vfsManager = std::make_shared<DKOrvaneVFSManager>();
    collaborators.componentsFactory = factory.get();
    collaborators.currentUser = {{"drive", {{"driveName", drive->driveName}, {"driveUUID", drive->driveUUID}}}};
    collaborators.logLevel = [] { return Logging::level(); };
    collaborators.terminate = [weak] {
        if (auto self = weak.lock())
            self->m_shutdown->terminate(DaemonExitCode::unmounted);
    };
    collaborators.notifier = m_state->notifier().get();  // the state keeps it to the process's end
    auto driveMounter = std::make_unique<OrvaneDriveMounter>(std::move(collaborators));
    driveMounter->setDelegate(this);
    OrvaneDriveMounter* mounter = driveMounter.get();  // destroyed only by the shutdown's last step
    auto notificationHandlers = std::make_shared<DKOrvaneDriveNotificationHandlerDispatcher>();
    {
        MutexLock lock(m_state->mutex);
        m_state->components = std::move(factory);
        m_state->mounter = std::move(driveMounter);
        m_state->notificationHandlers = std::move(notificationHandlers);
    }
    Logger::sharedLogger()->info("Drive preferences key", {{"key", drivePreferencesKey}});
    setupNotificationHandlerDispatcher(*mounter);

    // A daemon killed earlier may have left its mount behind: only a FUSE mount at our own path goes.
    if (auto repaired = StaleMountRepair::repair(mountDirectory / drive->driveName); !repaired)
        Logger::sharedLogger()->error("Stale mount could not be repaired", {{"error", repaired.error().message}});
    mounter->mountOrvaneDrive();
}

void DaemonSession::setupNotificationHandlerDispatcher(OrvaneDriveMounter& mounter)
{
    auto dispatcher = m_state->notificationHandlerDispatcher();
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    auto driveUUID = [weak]() -> std::string {
        auto self = weak.lock();
        if (!self)
            return {};
        return self->m_state->driveUUID();
    };
    DaemonNotificationHandlers::Collaborators handlers{
        driveUUID,
        m_state->listenersDispatcher,
        [weak](bool enabled) {
            if (auto self = weak.lock())
                self->setSyncAvailability(enabled);
        },
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            auto* components = self->m_state->componentsFactory();
            if (components)
                components->accountChanged();
        },
        std::make_shared<LazySharedDataCipher>(),
        kDataCipherKeyText};
    handlers.networkingBridge = m_state->networkingBridge();
    handlers.sameSubnetRequiredByDefault = [] {
        return OVLaunchContext::currentContext()->isSameSubnetForHybridConnectionRequired();
    };
    handlers.addonCommands = makeAddonCommandsHandler();
    DaemonNotificationHandlers::registerHandlers(*dispatcher, std::move(handlers));
    // The upload engine's notifications go to the drive's transfers (each checks the drive it names).
    for (const auto& name : DaemonTransfers::uploadNotificationNames()) {
        dispatcher->registerHandler(name, [weak, name](const nlohmann::json& params) {
            auto self = weak.lock();
            if (!self)
                return;
            auto* components = self->m_state->componentsFactory();
            if (components)
                components->handleUploadNotification(name, params);
        });
    }
    dispatcher->registerFileSystemOperation(
        OrvaneFileSystemOperationUnmount::unmountWithDriveMounter(mounter, [weak]() -> std::string {
            auto self = weak.lock();
            if (!self)
                return {};
            return self->m_state->driveName();
        }));
}

// Mounter callbacks.
void DaemonSession::orvaneDriveMounterWillMount(OrvaneDriveMounter&)
{
    m_shutdown->cleanCache();
}

void DaemonSession::orvaneDriveMounterDidMount(OrvaneDriveMounter& mounter)
{
    {
        MutexLock lock(m_state->mutex);
        m_state->mounted = true;
    }
    Logger::sharedLogger()->info("Drive Mounted. (" + BuildInfo::osVersion() + " " + BuildInfo::osArch() + "; OVD " +
                                 BuildInfo::appVersion() + "_" + BuildInfo::appBuildNumber() + "; orvaneFS " +
                                 BuildInfo::orvaneFSVersion() + ")");
    auto name = m_state->driveName();
    auto uuid = m_state->driveUUID();
    auto older = m_state->workingDirectory->uploadFolderPathFromDirectory(1, name, uuid);
    auto current = m_state->workingDirectory->uploadFolderPathFromDirectory(0, name, uuid);
    if (older && current)
        m_state->workingDirectory->updateUploadDirectoriesFromOldUploadDirectory(*older, *current);
}

void DaemonSession::orvaneDriveMounterDidFailToMount(OrvaneDriveMounter& mounter, const Error& error)
{
    Logger::sharedLogger()->error("Drive Mount failed", {{"error", error.message}, {"path", mounter.mountPath().string()}});
    m_shutdown->terminate(DaemonExitCode::mountFailed);
}

void DaemonSession::orvaneDriveMounterWillUnmount(OrvaneDriveMounter&)
{
    m_shutdown->volumeWillGo();
}

void DaemonSession::orvaneDriveMounterDidFailToUnmount(OrvaneDriveMounter&, const Error&)
{
    m_shutdown->unmountRefused();
}

void DaemonSession::orvaneDriveMounterDidUnmount(OrvaneDriveMounter&, std::function<void()> completion)
{
    {
        MutexLock lock(m_state->mutex);
        m_state->mounted = false;
    }
    m_shutdown->cleanUpAndTerminate(std::move(completion));
}

std::vector<std::string> DaemonSession::addonDomains(const Drive& drive)
{
    std::string serviceDomain = OrvaneDomain::kDefaultBaseDomain;
    auto bundle = BuildInfo::mainBundleInfo();
    if (bundle.is_object() && bundle.contains("OrvaneDomain") && bundle["OrvaneDomain"].is_string() &&
        !bundle["OrvaneDomain"].get<std::string>().empty())
        serviceDomain = bundle["OrvaneDomain"].get<std::string>();
    std::vector<std::string> domains{serviceDomain};
    for (const auto& domainURL : {drive.domainURLString, drive.actualDomainURLString}) {
        auto host = URLParts::hostOf(domainURL, URLParts::MissingScheme::assumeHTTPS);
        if (!host.empty())
            domains.push_back(host);
    }
    return domains;
}

// The add-on commands of the drive: the item from the mount's metadata storage or listing provider, the
// request with the drive's user, domain and device, over the user's proxy, logged in "networking.log".
std::shared_ptr<DKAddonCommandsNotificationHandler> DaemonSession::makeAddonCommandsHandler()
{
    auto user = OrvaneUserInfo::getCurrentUser();
    auto account = user->account();
    if (!account || !account->drive)
        return nullptr;
    std::weak_ptr<DaemonSession> weak = weak_from_this();
    DKAddonCommandsNotificationHandler::Collaborators collaborators;
    collaborators.drive = []() -> std::optional<DKAddonCommandsNotificationHandler::Drive> {
        auto account = OrvaneUserInfo::getCurrentUser()->account();
        if (!account || !account->drive)
            return std::nullopt;
        const auto& drive = *account->drive;
        return DKAddonCommandsNotificationHandler::Drive{
            drive.driveUUID, drive.userId ? std::to_string(*drive.userId) : std::string(), drive.domain(), drive.deviceID};
    };
    collaborators.metadataDb = [weak]() -> MetadataStorage* {
        auto self = weak.lock();
        auto* components = self ? self->m_state->componentsFactory() : nullptr;
        return components ? components->metadataStorage() : nullptr;
    };
    collaborators.listingDataProvider = [weak]() -> DKListingDataProvider* {
        auto self = weak.lock();
        auto* components = self ? self->m_state->componentsFactory() : nullptr;
        return components ? components->listingDataProvider() : nullptr;
    };
    collaborators.proxyProvider = user;
    {
        MutexLock lock(m_state->mutex);
        collaborators.logger = m_state->networkingLogger;
    }
    collaborators.allowedDomains = addonDomains(*account->drive);
    return std::make_shared<DKAddonCommandsNotificationHandler>(std::move(collaborators));
}

void DaemonSession::orvaneDriveClientDidReceiveNotification(
    OrvaneDriveClient&, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification)
{
    auto dispatcher = m_state->notificationHandlerDispatcher();
    if (dispatcher && notification)
        dispatcher->dispatch(*notification);
}
}  // namespace daemonlifecycle

/*
 * Runs one drive's daemon from launch to exit. run() prepares logging, takes the drive's lock and
 * then serves the main queue, while the rest of the start moves through callbacks: connect to the
 * application, fetch the drive's details, set up networking, build the mount components and mount.
 * The endings shown here meet in terminate(), which records an exit code that run() notices before
 * it tears down the mounter, the components and the client in that order. State shared between
 * threads is guarded by m_mutex, which is held for short reads and writes and released before
 * calling into collaborators whose callbacks may lock it again. Callbacks hold the delegate
 * weakly, so a late reply finds it gone instead of keeping it alive.
 */
#include "FileSystem/Lifecycle/AppDelegate.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/CloudPath/CloudPath.h"
#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/DKLoggerTemporaryBackend.h"
#include "Common/Logger/FileLogging/LogDispatcher.h"
#include "Common/Logger/LogRedaction.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.h"
#include "FileSystem/Lifecycle/DaemonNetworking.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"
#include "FileSystem/Lifecycle/StaleMountRepair.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperationUnmount.h"
#include "FileSystem/Networking/ApplicationReachability.h"
#include "FileSystem/Networking/BackendChangeReports.h"
#include "FileSystem/Networking/CloudOnlyNetworkingBridge.h"
#include "FileSystem/Networking/InterfaceNetworkReachability.h"
#include "FileSystem/Networking/NetworkingCloudConfiguration.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Platform/Network/RouteNetlinkMonitor.h"
#include "Platform/Network/URLParts.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Text/Base64.h"

namespace {

constexpr auto kSignalPollInterval = std::chrono::milliseconds(200);  // how often the main loop looks at its state
constexpr auto kNotificationDeliveryTimeout = std::chrono::seconds(5);  // the last user notification before exit
// The global setting that shortens the file-system calls' wait for the service (tests of a stalled service).
constexpr const char* kFileSystemRequestTimeoutKey = "fileSystemRequestTimeout";

// Names the effective user for the cache folder paths. The text is copied into a std::string at
// once, because getpwuid returns storage that a later call may overwrite.
std::string loginName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    // A user without a password entry still gets a stable name: user id 1000 becomes "1000".
    return std::to_string(::geteuid());
}

// A user notification in the form the application decodes: the title, the body, and the user
// information as the base64 text of its JSON.
nlohmann::json userNotificationJSON(const std::string& title, const std::string& body,
                                    const nlohmann::json& userInfo = nlohmann::json::object())
{
    // nlohmann reads a list of pairs that each begin with a string as an object, which gives three
    // keys here. The user information is a string and not a nested object: the default empty
    // object is dumped as "{}" and sent as "e30=".
    return {{"title", title}, {"body", body}, {"userInfo", Base64::encode(userInfo.dump())}};
}

// A drive name becomes the last component of the mount path.
bool isPlainComponent(const std::string& name)
{
    // A name containing a separator, or the name "..", would put the mount somewhere other than
    // directly below the mount directory, so didReceiveDriveDetails asks this before it stores the
    // name.
    return CloudPath::isPlainComponent(name);
}

// The application's cipher, reached only when a sealed value is opened (the keychain is not touched by
// drives without one).
class LazySharedDataCipher final : public OVDataCipher {
public:
    // Holds no state and looks up the shared cipher at each call, so separate instances, such as
    // the one given to the user and the one given to the notification handlers, are
    // interchangeable.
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

std::shared_ptr<AppDelegate> AppDelegate::create(std::vector<std::string> arguments)
{
    // The object has to be owned by a shared_ptr before run() starts: weak_from_this() yields an
    // empty pointer otherwise, and the callbacks that lock it would do nothing.
    return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(arguments)));
}

AppDelegate::AppDelegate(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments))
{
}

AppDelegate::~AppDelegate() = default;

std::optional<int> AppDelegate::runMainQueueUntilSignal(const sigset_t& signals, std::chrono::milliseconds timeout)
{
    // Stays empty when the timeout passes without a signal, which is how run() tells an idle pass
    // from a request to end.
    std::optional<int> taken;
    MainQueue::runUntil(
        [&] {
            timespec now{0, 0};  // only a signal already pending
            // A zero timeout makes this a poll: with nothing pending it returns -1 at once and the
            // main queue goes on. The signals must already be blocked in the process's threads,
            // since an unblocked SIGTERM would take its default action before it could be
            // collected here.
            int signal = ::sigtimedwait(&signals, nullptr, &now);
            if (signal > 0)
                taken = signal;
            return taken.has_value();
        },
        timeout);
    return taken;
}

std::optional<DKDriveLaunchArguments> AppDelegate::launchArguments(const std::vector<std::string>& arguments)
{
    // The drive id has to be a UUID because it is used as a folder name below the log folder and
    // to find the drive's lock file. Free text could contain separators and lead out of those
    // folders.
    auto launch = DKDriveLaunchArguments::launchArguments(arguments);
    if (!launch || !isUUIDString(launch->driveId))
        return std::nullopt;
    return launch;
}

nlohmann::json AppDelegate::redactedDriveDetails(const nlohmann::json& reply)
{
    // The reply is taken whole into the user's account, token included, so it passes through the
    // redaction before it is logged.
    return LogRedaction::redactParams(reply);
}

REDAccount AppDelegate::currentEventsAccount()
{
    // Parts that are not known keep their default values, so without an account the result is a
    // default one. The token and the drive are filled in independently, and a drive without a user
    // id reports 0.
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

int AppDelegate::run()
{
    // The lock comes before anything that touches the drive: later steps repair a stale mount and
    // clean the cache, which would disturb another daemon serving the same drive. When the
    // arguments or the lock fail, the start is skipped but the loop below still runs, so that a
    // pending notification can finish and the exit code is picked up.
    applicationWillFinishLaunching();
    if (m_driveLaunchArguments && takeDriveLock())
        applicationDidFinishLaunching();

    // Empty until the first termination signal. Without one the daemon runs for as long as no exit
    // code is set, with no time limit.
    std::optional<std::chrono::steady_clock::time_point> shutdownDeadline;
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    // Each pass first looks for an exit code, then for an expired deadline, and then serves the
    // main queue for up to 200 ms. An exit code set on another thread is therefore noticed at the
    // next pass, without waking this thread.
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_exitCode)
                break;
        }
        // Covers an unmount or a clean-up that does not come to an end. If terminate() was called
        // in the meantime, the earlier code stays and this one is dropped.
        if (shutdownDeadline && std::chrono::steady_clock::now() >= *shutdownDeadline) {
            Logger::sharedLogger()->error("Shutdown did not finish in time: the daemon ends");
            terminate(DaemonExitCode::shutdownTimedOut);
            break;
        }
        if (auto signal = runMainQueueUntilSignal(signals, kSignalPollInterval)) {
            // Only the first signal starts the clock. A second one is still handled, but it does
            // not give the shutdown more time.
            if (!shutdownDeadline)
                shutdownDeadline = std::chrono::steady_clock::now() + kShutdownTimeout;
            handleTerminationSignal(*signal);
        }
    }

    // Ownership is moved out under the lock and the destructors run after it is released.
    // Destroying the mounter can unmount the volume, and the mounter's callbacks lock m_mutex
    // themselves.
    std::unique_ptr<OrvaneDriveMounter> mounter;
    std::unique_ptr<DaemonMountComponentsFactory> components;
    std::shared_ptr<OrvaneDriveClient> client;
    DaemonExitCode code;
    {
        std::lock_guard lock(m_mutex);
        mounter = std::move(m_driveMounter);
        components = std::move(m_componentsFactory);
        client = m_orvaneDriveClient;
        // An exit code is present here because both ways out of the loop follow terminate(). Calls
        // to terminate() during the teardown no longer change the value returned.
        code = *m_exitCode;
    }
    // Has to go before the components: the mounter was given a plain pointer to the factory and
    // does not own it.
    mounter.reset();  // unmounts a volume that is still there and waits for its threads
    components.reset();  // engines stopped (when the unmount did not already), databases closed
    // Cleared before the client closes, so that calls made through the shared bridge from now on
    // are not handed to a client that is going away.
    OVOrvaneDriveClientBridge::sharedInstance().setupCallBlock(nullptr);
    if (client)
        client->close();
    // Written after the teardown, so the flushes below also carry the records that the mounter and
    // the components left while they ended.
    Logger::sharedLogger()->info("OrvaneDriveFS ends", {{"exitCode", static_cast<int>(code)}});
    Logger::sharedLogger()->flush();
    DKLogger::sharedInstance()->flush();
    LogDispatcher::shared().flush();  // the file logger writes all but errors in the background
    return static_cast<int>(code);
}

// A. Logging and launch arguments.
void AppDelegate::applicationWillFinishLaunching()
{
    // The dispatcher and the directory manager are created before the arguments are judged: the
    // log folder is needed even when the launch is refused.
    m_listenersDispatcher = OVListenersDispatcher::create();
    m_workingDirectoryManager = OrvaneDriveWorkingDirectory::workingDirectory();
    m_driveLaunchArguments = launchArguments(m_arguments);
    auto logFolder = m_workingDirectoryManager->logFolderDirectory();
    // A refused launch has no drive id to name its folder, so its records go to the shared
    // "crash_exit" folder. A valid one logs below "OrvaneFS" in a folder named by its drive id,
    // which keeps the logs of several daemons apart.
    std::string logName = m_driveLaunchArguments ? m_driveLaunchArguments->driveId : "crash_exit";
    if (logFolder) {
        auto folder = std::filesystem::path(*logFolder) / "OrvaneFS" / logName;
        // The file logger writes into an existing folder; like every folder of the application-support
        // folder it is the user's alone.
        (void)ApplicationSupportPaths::createDirectories(folder);
        auto backend = DKLoggerTemporaryBackend::temporaryBackendWithPath(folder);
        Logger::sharedLogger()->updateBackends({backend});
        if (backend)
            DKLogger::sharedInstance()->addBackend(backend);  // the older logger of the file-system layers
        Logger::sharedLogger()->flush();  // the new list is in place before the next record is taken
    }
    // Checked after the logger is set up, so that the reason reaches a file. run() sees the empty
    // arguments and does not go on to the lock.
    if (!m_driveLaunchArguments) {
        Logger::sharedLogger()->critical("Launch arguments missing or invalid: \"apiEndpoint\", \"notificationsEndpoint\" "
                                         "and a UUID \"driveId\" are required");
        terminateWithCriticalError();
        return;
    }
    Logger::sharedLogger()->debug("applicationWillFinishLaunching logger initialized");
}

bool AppDelegate::takeDriveLock()
{
    // Needs valid launch arguments, which run() checks before the call.
    const auto& driveId = m_driveLaunchArguments->driveId;
    auto lock = DriveDaemonLock::take(*m_workingDirectoryManager, driveId);
    if (!lock) {
        // Looks up who holds the lock just for the log record. The holder is reported as 0 when
        // the lock file's path or its holder cannot be determined.
        auto holder = m_workingDirectoryManager->daemonLockFile(driveId).and_then(
            [](const std::string& path) { return ProcessLockFile::holder(path); });
        Logger::sharedLogger()->critical("Another OrvaneDriveFS serves this drive: the daemon ends without mounting",
                                         {{"error", lock.error().message}, {"holder", holder.value_or(0)}});
        terminate(DaemonExitCode::criticalError);
        return false;
    }
    // Kept in a member so that the drive stays claimed for the whole run, including the teardown
    // in run(). A local variable would release it on return.
    m_driveLock = std::move(*lock);
    return true;
}

// B. Connect to the application and ask for the drive.
void AppDelegate::applicationDidFinishLaunching()
{
    Logger::sharedLogger()->info("applicationDidFinishLaunching");
    // The client is stored before the task below is queued, because that task reads it back
    // through orvaneDriveClient() and dereferences it.
    setupOrvaneDriveClient(m_driveLaunchArguments->serverAPIEndpoint,
                           m_driveLaunchArguments->serverNotificationsEndpoint);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Connecting may sleep between attempts, so it is moved off the main thread, which must keep
    // polling for signals and exit codes.
    DispatchQueue::global()->async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto client = self->orvaneDriveClient();
        if (auto connected = self->connectWithRetries(*client); !connected) {
            Logger::sharedLogger()->error("Error: Starting OrvaneConnect Client", {{"error", connected.error().message}});
            Logger::sharedLogger()->critical("OrvaneConnect could not be reached: the daemon ends without mounting");
            self->terminate(DaemonExitCode::criticalError);
            return;
        }
        self->fetchDriveDetails();
    });
}

void AppDelegate::setupOrvaneDriveClient(const std::string& serverEndpoint, const std::string& notificationsEndpoint)
{
    // The delegate is set before the client is stored and connected, so a notification that
    // arrives right after the connection already has a receiver. The bridge gets the same client,
    // which is how terminateWithCriticalError() reaches the application.
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
        serverEndpoint, notificationsEndpoint, DKIPCTransportConfiguration::client));
    client->setDelegate(weak_from_this());
    {
        std::lock_guard lock(m_mutex);
        m_orvaneDriveClient = client;
    }
    OVOrvaneDriveClientBridge::sharedInstance().setupCallBlockForClient(client);
}

Status AppDelegate::connectWithRetries(OrvaneDriveClient& client)
{
    // Returns at the first success, and otherwise with the error of the last attempt. It blocks
    // the calling thread for the pauses as well as for the attempts.
    Status result;
    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        result = client.connect();
        if (result)
            return result;
        Logger::sharedLogger()->warning("OrvaneConnect client did not connect",
                                        {{"attempt", attempt}, {"error", result.error().message}});
        // The pause falls between attempts and not after the last one: with three attempts there
        // would be two pauses, and the failure would be reported without a further delay.
        if (attempt < kConnectAttempts)
            std::this_thread::sleep_for(kConnectRetryInterval);  // gives the application time to start its server
    }
    return result;
}

void AppDelegate::fetchDriveDetails()
{
    // Exactly one drive is asked for, by the id from the launch arguments. The start goes on in
    // didReceiveDriveDetails(); a failed request ends the daemon, as there is nothing to mount
    // without a name and domain.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    orvaneDriveClient()->callMethod(
        "drives_details", nlohmann::json{{"driveId", m_driveLaunchArguments->driveId}},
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
            self->terminateWithCriticalError();
        });
}

void AppDelegate::didReceiveDriveDetails(const nlohmann::json& reply)
{
    Logger::sharedLogger()->verbose("Mounting drive with params", redactedDriveDetails(reply));
    auto user = OrvaneUserInfo::getCurrentUser();
    // The cipher is installed before the reply is taken in, so that it is at hand for sealed
    // values in the reply.
    user->setDataCipher(std::make_shared<LazySharedDataCipher>(), kDataCipherKeyText);
    user->updateWithDictionary(reply);
    auto account = user->account();
    // The steps after this check dereference the account and its drive without testing them again.
    // The name is judged here because it is used to build paths from now on.
    if (!account || !account->drive || !isPlainComponent(account->drive->driveName)) {
        Logger::sharedLogger()->error("Error fetching drive details, app will terminate",
                                      {{"error", "the reply names no usable drive"}});
        terminateWithCriticalError();
        return;
    }
    {
        // Name and UUID are copied into members so that handlers on other threads can read them
        // under the lock, without going through the account.
        std::lock_guard lock(m_mutex);
        m_driveName = account->drive->driveName;
        m_driveUUID = account->drive->driveUUID;
    }
    // The order matters. The notifier comes first because failMount() posts its status through it.
    // Networking comes next because reachability feeds the connection monitor created there, and
    // the mount components take that monitor and the backend dispatcher. The two requests at the
    // end refine a running daemon and are not waited for.
    setupOrvaneDriveNotifier();
    if (!setupNetworking())
        return;
    initApplicationReachability();
    checkUserAndMount();
    requestCloudConfiguration();
    requestSyncAvailability();
}

std::optional<nlohmann::json> AppDelegate::driveCloudConfiguration(const nlohmann::json& reply,
                                                                   const std::string& domainURL,
                                                                   std::optional<std::uint64_t> userId)
{
    // The reply is nested by domain URL and then by user id as text: for domain D and user 42 the
    // result is reply[D]["42"]. Each key is tested before it is read, because operator[] on a
    // constant json value must not be used with a missing key.
    if (!reply.is_object() || !userId || !reply.contains(domainURL) || !reply[domainURL].is_object())
        return std::nullopt;
    const auto& users = reply[domainURL];
    auto key = std::to_string(*userId);
    if (!users.contains(key))
        return std::nullopt;
    return users[key];
}

void AppDelegate::requestCloudConfiguration()
{
    // The mount does not wait for this reply. An answer without an entry for this domain and user
    // leaves the networking as it is, whereas a failed request switches the backend discovery off.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    orvaneDriveClient()->callMethod(
        "cloud_configurations_load_configurations", nlohmann::json::object(),
        [weak](const nlohmann::json& reply) {
            Logger::sharedLogger()->debug("[REQUEST] cloud config", {{"cloud_configurations", reply.dump()}});
            auto self = weak.lock();
            if (!self)
                return;
            auto user = OrvaneUserInfo::getCurrentUser();
            auto account = user->account();
            if (!account || !account->drive)
                return;
            // The account is read again when the reply arrives, so the lookup uses the domain and
            // user that are current then and not those at the time of the request.
            auto configuration = driveCloudConfiguration(reply, account->drive->domainURLString, account->drive->userId);
            if (!configuration)
                return;
            if (auto bridge = self->networkingBridge())
                NetworkingCloudConfiguration::applyLoadedConfiguration(
                    *bridge, *configuration, OVLaunchContext::currentContext()->isSameSubnetForHybridConnectionRequired());
            // The bridge is adjusted first and the user record afterwards. The record is updated
            // even when there is no bridge.
            user->updateCloudConfiguration(*configuration);
        },
        [weak](const Error& error) {
            Logger::sharedLogger()->error("Error requesting cloud configuration", {{"error", error.message}});
            auto self = weak.lock();
            if (auto bridge = self ? self->networkingBridge() : nullptr)
                bridge->backendsDiscovery().setEnabled(false);
        });
}

// The drive's networking: the cloud backend behind the dispatcher every component sends through, the
// bridge over it (appliance routing is not part of this daemon: it stays with the cloud) with the reports
// of backend changes to the application, and the daemon's connection monitor.
bool AppDelegate::setupNetworking()
{
    // Relies on didReceiveDriveDetails() having checked that the account and its drive exist.
    auto drive = OrvaneUserInfo::getCurrentUser()->account()->drive;
    auto cloudBackend = DaemonNetworking::cloudBackendForDomain(drive->domainURLString, drive->deviceID);
    auto dispatcher = DaemonNetworking::backendDispatcherForBackend(cloudBackend);
    // An empty dispatcher is the sign that the domain could not be used. failMount() then reports
    // the status and ends the daemon, and false stops the caller before it builds on the missing
    // networking.
    if (!dispatcher) {
        failMount("the drive's domain gives no usable address", {});
        return false;
    }
    auto& loggers = ZDLoggerFactory::sharedInstance();
    auto discoveryLogger = loggers.loggerWithLogFileName("service-discovery.log");
    auto networkingLogger = loggers.loggerWithLogFileName("networking.log");
    auto discoveryInterval = std::chrono::duration<double>(OVLaunchContext::currentContext()->vortiqDiscoveryInterval());
    auto bridge = std::make_shared<CloudOnlyNetworkingBridge>(dispatcher, cloudBackend, networkingLogger);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The context is put together when the bridge's reports ask for it, so it names the client and
    // the drive as they are at that moment. An empty result means the delegate is gone.
    BackendChangeReports::install(*bridge, [weak]() -> std::optional<BackendChangeReports::Context> {
        auto self = weak.lock();
        if (!self)
            return std::nullopt;
        std::lock_guard lock(self->m_mutex);
        return BackendChangeReports::Context{self->m_orvaneDriveClient, self->m_driveUUID, nullptr};
    });
    // Discovery is set up before the bridge becomes visible in m_networkingBridge, and before the
    // lock is taken, since the report context above locks the same mutex.
    bridge->setupDiscoveryWithDiscoveryInterval(discoveryInterval, drive->driveUUID, discoveryLogger);
    // Stored under a single lock, so another thread sees either none of the networking members or
    // the complete set.
    std::lock_guard lock(m_mutex);
    m_backendDispatcher = std::move(dispatcher);
    m_networkingBridge = std::move(bridge);
    m_networkingLogger = std::move(networkingLogger);
    m_connectionMonitor =
        DaemonConnectionMonitor::create(DispatchQueue::createSerial("com.orvane.orvanedrivefs.connection.callbacks"));
    return true;
}

// The internet connection as the interface table shows it, fed to the shared connection monitor and the
// daemon's own; a connection that returns refreshes the appliance discovery.
void AppDelegate::initApplicationReachability()
{
    // setupNetworking() must have run before this: the callbacks look up the connection monitor
    // and the bridge that it stored.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    ApplicationReachability::Collaborators collaborators;
    collaborators.reachability = std::make_shared<InterfaceNetworkReachability>(std::make_shared<RouteNetlinkMonitor>());
    collaborators.connectionMonitor = ConnectionMonitor::sharedInstance();
    collaborators.interfaceAvailabilityChanged = [weak](bool available) {
        auto self = weak.lock();
        if (!self)
            return;
        // The monitor is copied under the lock and called after it is released, so its own
        // callbacks are free to read the delegate's state.
        std::shared_ptr<DaemonConnectionMonitor> monitor;
        {
            std::lock_guard lock(self->m_mutex);
            monitor = self->m_connectionMonitor;
        }
        if (monitor)
            monitor->setInterfaceAvailability(available);
    };
    collaborators.refreshDiscovery = [weak](std::function<void(bool)> completion) {
        auto self = weak.lock();
        if (auto bridge = self ? self->networkingBridge() : nullptr)
            bridge->backendsDiscovery().refresh(std::move(completion));
    };
    // Started without holding m_mutex, because the callbacks handed over lock it and may be called
    // from other threads as soon as the monitoring runs.
    auto reachability = ApplicationReachability::start(std::move(collaborators));
    std::lock_guard lock(m_mutex);
    m_applicationReachability = std::move(reachability);
}

void AppDelegate::setSyncAvailability(bool enabled)
{
    // Two monitors are kept in step: the one shared across the process and the daemon's own. The
    // second does not exist until setupNetworking() has stored it, and until then just the shared
    // one is told.
    ConnectionMonitor::sharedInstance()->setSyncAvailabilityWithState(enabled);
    std::shared_ptr<DaemonConnectionMonitor> monitor;
    {
        std::lock_guard lock(m_mutex);
        monitor = m_connectionMonitor;
    }
    if (monitor)
        monitor->setSyncAvailability(enabled);
}

void AppDelegate::requestSyncAvailability()
{
    // Reads the state at the start; later changes arrive as notifications, which end in the same
    // setSyncAvailability().
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    orvaneDriveClient()->callMethod(
        "connection_status", nlohmann::json::object(),
        [weak](const nlohmann::json& reply) {
            // Anything but a true boolean counts as disabled: a missing key, a number 1 or the
            // text "true" all give false. A failed request is different, as it changes nothing and
            // the monitors keep their state.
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

void AppDelegate::setupOrvaneDriveNotifier()
{
    // The mounter later receives a plain pointer to this notifier, so the member must not be
    // replaced while a mounter exists.
    std::lock_guard lock(m_mutex);
    m_orvaneDriveNotifier = std::make_shared<DKOrvaneDriveNotifier>(m_orvaneDriveClient);
}

// C. Build the mounter over the drive and mount.
void AppDelegate::checkUserAndMount()
{
    // The user name and domain joined by "@" identify the drive's preferences. In the mount itself
    // the key is just written to the log.
    auto account = OrvaneUserInfo::getCurrentUser()->account();
    std::string key = account->drive->username + "@" + account->domain();
    mountFilesystem(key);
}

void AppDelegate::mountFilesystem(const std::string& drivePreferencesKey)
{
    auto user = OrvaneUserInfo::getCurrentUser();
    auto drive = user->account()->drive;
    auto paths = cachePaths();
    if (!paths) {
        failMount("no cache folder for the drive", {});
        return;
    }
    std::filesystem::path mountPoint = drive->mountPoint;
    std::filesystem::path mountDirectory;
    // Three cases lead to the folder that holds the mount. With no mount point it is "Orvane" in
    // the home folder, or "/Orvane" without HOME. For a drive "Team", "/mnt/Team" already ends in
    // the name and gives "/mnt", while "/mnt" is taken as it is. Both end in a mount at
    // "/mnt/Team", without a repeated name.
    if (mountPoint.empty()) {
        const char* home = std::getenv("HOME");
        mountDirectory = std::filesystem::path(home ? home : "/") / "Orvane";
    } else {
        mountDirectory = mountPoint.filename() == drive->driveName ? mountPoint.parent_path() : mountPoint;
    }

    // The sync, database, unwanted and upload folders are required, and a missing one fails the
    // mount before any component is built. The logs folder may be missing and is then passed on as
    // an empty path.
    auto syncFolder = m_workingDirectoryManager->syncFoldeDirectory(drive->driveName, drive->driveUUID);
    auto databaseFolder = m_workingDirectoryManager->dbFileDirectory("", drive->driveName, drive->driveUUID);
    auto unwantedFolder = m_workingDirectoryManager->unwantedFolderDirectory(drive->driveName, drive->driveUUID);
    auto uploadFolder = m_workingDirectoryManager->uploadFolderPathFromDirectory(0, drive->driveName, drive->driveUUID);
    auto logsFolder = m_workingDirectoryManager->logFolderDirectory();
    if (!syncFolder || !unwantedFolder || !databaseFolder || !uploadFolder) {
        failMount("no working folders for the drive", mountDirectory / drive->driveName);
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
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
    // Index 1 names the older upload folder and index 0 the current one. The older one is optional
    // here; its content is moved over in orvaneDriveMounterDidMount().
    if (auto older = m_workingDirectoryManager->uploadFolderPathFromDirectory(1, drive->driveName, drive->driveUUID))
        configuration.deprecatedUploadCacheFolder = std::filesystem::path(*older);
    configuration.logsFolder = logsFolder.value_or("");
    configuration.listenersDispatcher = m_listenersDispatcher;
    configuration.authenticationRejected = [weak] {
        if (auto self = weak.lock())
            self->authenticationRejected();
    };
    // Failed uploads reach the user as the daemon's other alerts do: through the application.
    configuration.presentNotification = [weak](const std::string& title, const std::string& body) {
        // The client is looked up when an upload fails and not captured now, so the configuration
        // does not keep it alive. Without a client the notification is dropped.
        auto self = weak.lock();
        auto client = self ? self->orvaneDriveClient() : nullptr;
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
        if (auto notifier = self ? self->orvaneDriveNotifier() : nullptr)
            notifier->postAlertInfo(DKAlertInfo{std::nullopt, messageText, informativeText});
    };
    // Given as a function, so that each call reads the account afresh and picks up a token that
    // was renewed after the mount.
    configuration.currentAccount = [] { return currentEventsAccount(); };
    // The global settings may shorten how long a file-system call waits for a stalled service (seconds).
    if (auto value = OVLaunchContext::currentContext()->externalPreferenceValueForKey(kFileSystemRequestTimeoutKey))
        if (auto seconds = OVLaunchContext::realValue(*value); seconds && *seconds > 0)
            configuration.fileSystemRequestTimeout = std::chrono::duration<double>(*seconds);
    {
        // The shared pointers are copied under the lock, and the factory is created after it is
        // released.
        std::lock_guard lock(m_mutex);
        configuration.backendDispatcher = m_backendDispatcher;
        configuration.connectionMonitor = m_connectionMonitor;
        configuration.client = m_orvaneDriveClient;
    }
    // Nothing has been stored or mounted at this point, so a failure needs no undoing beyond the
    // status and the exit code.
    auto created = DaemonMountComponentsFactory::create(std::move(configuration));
    if (!created) {
        failMount(created.error().message, mountDirectory / drive->driveName);
        return;
    }
    auto factory = std::move(*created);
    OrvaneDriveMounter::Collaborators collaborators;
    // From here on the mounter is described. It borrows the factory through a plain pointer;
    // moving the unique_ptr into its member later does not change that address.
    collaborators.drive = {drive->driveName, drive->driveUUID, drive->cloudStartPath};
    collaborators.mountDirectory = mountDirectory;
    collaborators.vfsManager = std::make_shared<DKOrvaneVFSManager>();
    collaborators.componentsFactory = factory.get();
    collaborators.currentUser = {{"drive", {{"driveName", drive->driveName}, {"driveUUID", drive->driveUUID}}}};
    collaborators.logLevel = [] { return Logging::level(); };
    // Called by the mounter at the end of an unmount, which makes "unmounted" the exit code unless
    // another one was recorded earlier.
    collaborators.terminate = [weak] {
        if (auto self = weak.lock())
            self->terminate(DaemonExitCode::unmounted);
    };
    // A plain pointer is carried out of the locked block because the handlers and the mount below
    // must run without m_mutex: the mounter's callbacks, starting with the cache cleaning before
    // the mount, take it.
    OrvaneDriveMounter* mounter = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Factory, mounter and notification dispatcher are stored in one locked step. The factory
        // is stored first so that it is in place when the mounter built over it exists.
        collaborators.notifier = m_orvaneDriveNotifier.get();
        m_componentsFactory = std::move(factory);
        m_driveMounter = std::make_unique<OrvaneDriveMounter>(std::move(collaborators));
        // A plain pointer back to this object is enough because the mounter belongs to it and
        // run() destroys the mounter before returning.
        m_driveMounter->setDelegate(this);
        m_notificationHandlerDispatcher = std::make_shared<DKOrvaneDriveNotificationHandlerDispatcher>();
        mounter = m_driveMounter.get();
    }
    Logger::sharedLogger()->info("Drive preferences key", {{"key", drivePreferencesKey}});
    // The handlers are registered before the mount, so an unmount request or an account change
    // that comes while mounting is already understood.
    setupNotificationHandlerDispatcher(*mounter);

    // A daemon killed earlier may have left its mount behind: only a FUSE mount at our own path goes.
    if (auto repaired = StaleMountRepair::repair(mountDirectory / drive->driveName); !repaired)
        Logger::sharedLogger()->error("Stale mount could not be repaired", {{"error", repaired.error().message}});
    // Reached even when the repair failed, which is merely logged. If the leftover mount makes
    // this one fail, orvaneDriveMounterDidFailToMount() reports it and sets the exit code.
    mounter->mountOrvaneDrive();
}

void AppDelegate::setupNotificationHandlerDispatcher(OrvaneDriveMounter& mounter)
{
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The UUID is read at each notification under the lock. An empty string stands for a delegate
    // that no longer exists.
    auto driveUUID = [weak]() -> std::string {
        auto self = weak.lock();
        if (!self)
            return {};
        std::lock_guard lock(self->m_mutex);
        return self->m_driveUUID;
    };
    // The values are matched to the members by position, so their order has to follow the
    // declaration of Collaborators. The optional parts are set by name below.
    DaemonNotificationHandlers::Collaborators handlers{
        driveUUID,
        m_listenersDispatcher,
        [weak](bool enabled) {
            if (auto self = weak.lock())
                self->setSyncAvailability(enabled);
        },
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // Tested at each call, because run() takes the factory out of its member when the
            // daemon ends and a notification may still arrive then.
            auto* components = self->componentsFactory();
            if (components)
                components->accountChanged();
        },
        std::make_shared<LazySharedDataCipher>(),
        kDataCipherKeyText};
    handlers.networkingBridge = networkingBridge();
    handlers.sameSubnetRequiredByDefault = [] {
        return OVLaunchContext::currentContext()->isSameSubnetForHybridConnectionRequired();
    };
    // May be null when no account or drive is known.
    handlers.addonCommands = makeAddonCommandsHandler();
    DaemonNotificationHandlers::registerHandlers(*m_notificationHandlerDispatcher, std::move(handlers));
    // The upload engine's notifications go to the drive's transfers (each checks the drive it names).
    for (const auto& name : DaemonTransfers::uploadNotificationNames()) {
        // The name is captured by copy. The loop variable is a reference that ends with its
        // iteration, while the handler is called much later.
        m_notificationHandlerDispatcher->registerHandler(name, [weak, name](const nlohmann::json& params) {
            auto self = weak.lock();
            if (!self)
                return;
            auto* components = self->componentsFactory();
            if (components)
                components->handleUploadNotification(name, params);
        });
    }
    // The unmount operation refers to the mounter itself but asks for the drive's name when it
    // runs, so that it can compare it with the drive a request names.
    m_notificationHandlerDispatcher->registerFileSystemOperation(
        OrvaneFileSystemOperationUnmount::unmountWithDriveMounter(mounter, [weak]() -> std::string {
            auto self = weak.lock();
            if (!self)
                return {};
            std::lock_guard lock(self->m_mutex);
            return self->m_driveName;
        }));
}

std::optional<DriveCacheCleaner::Paths> AppDelegate::cachePaths() const
{
    // The pair is copied under one lock, and the folders are looked up afterwards. The login name
    // is part of both paths, which keeps users of one machine apart.
    std::string name, uuid;
    {
        std::lock_guard lock(m_mutex);
        name = m_driveName;
        uuid = m_driveUUID;
    }
    auto user = loginName();
    auto cache = m_workingDirectoryManager->cacheFolderDirectory(name, uuid, user);
    auto temp = m_workingDirectoryManager->tempCacheFolderDirectory(name, uuid, user);
    // Both folders or none: callers never have to deal with half a result. mountFilesystem() fails
    // the mount without them, while cleanCache() just skips its work.
    if (!cache || !temp)
        return std::nullopt;
    return DriveCacheCleaner::Paths{*cache, *temp, name};
}

// E. The cache keeps only the files that wait for upload.
void AppDelegate::cleanCache()
{
    // Runs twice in a normal life: before the mount and after the unmount.
    auto paths = cachePaths();
    if (!paths)
        return;
    // Only this drive's temporary folder goes: the shared S/.TempCache may hold another daemon's waiting
    // files in the middle of its own cleaning.
    auto temp = paths->tempCacheFolder;
    auto* components = componentsFactory();
    // A missing list and an empty one mean different things: missing says the waiting files are
    // not known, empty says that nothing waits. Treating the first as the second would delete
    // files that still have to be uploaded.
    std::optional<std::vector<std::string>> filesToUpload;
    if (components)
        filesToUpload = components->filesToUpload();
    // Before the upload engine started (at the mount) the waiting files are not known: only what belongs
    // to no stored item and no upload its stores record goes.
    if (!filesToUpload && components) {
        // Takes the narrower path when the list is unknown but the stores can tell what to keep,
        // and returns so that the general cleaning below does not follow it.
        if (auto keep = components->cacheToKeep()) {
            DriveCacheCleaner::removeOrphans(*paths, *keep);
            return;
        }
    }
    // The folder is captured by copy, and the error code overload keeps a failed removal from
    // throwing out of the cleaning. What could not be removed is left in place.
    DriveCacheCleaner::cleanCache(*paths, filesToUpload, [temp] {
        std::error_code error;
        std::filesystem::remove_all(temp, error);
    });
}

// D. Mounter callbacks.
void AppDelegate::orvaneDriveMounterWillMount(OrvaneDriveMounter&)
{
    // The factory has to be stored before the mounter starts, since the cleaning asks it which
    // files to keep.
    cleanCache();
}

void AppDelegate::orvaneDriveMounterDidMount(OrvaneDriveMounter& mounter)
{
    {
        std::lock_guard lock(m_mutex);
        // From now on a termination signal unmounts the volume instead of just ending the process.
        m_mounted = true;
    }
    Logger::sharedLogger()->info("Drive Mounted. (" + BuildInfo::osVersion() + " " + BuildInfo::osArch() + "; OVD " +
                                 BuildInfo::appVersion() + "_" + BuildInfo::appBuildNumber() + "; orvaneFS " +
                                 BuildInfo::orvaneFSVersion() + ")");
    std::string name, uuid;
    {
        std::lock_guard lock(m_mutex);
        name = m_driveName;
        uuid = m_driveUUID;
    }
    // Uploads left in the older folder are moved to the current one when both paths are known.
    // This waits for a successful mount, so a failed one leaves the older folder untouched.
    auto older = m_workingDirectoryManager->uploadFolderPathFromDirectory(1, name, uuid);
    auto current = m_workingDirectoryManager->uploadFolderPathFromDirectory(0, name, uuid);
    if (older && current)
        m_workingDirectoryManager->updateUploadDirectoriesFromOldUploadDirectory(*older, *current);
}

void AppDelegate::orvaneDriveMounterDidFailToMount(OrvaneDriveMounter& mounter, const Error& error)
{
    // The exit code is set straight away here, without posting a status as failMount() does.
    Logger::sharedLogger()->error("Drive Mount failed", {{"error", error.message}, {"path", mounter.mountPath().string()}});
    terminate(DaemonExitCode::mountFailed);
}

void AppDelegate::orvaneDriveMounterDidUnmount(OrvaneDriveMounter&, std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the clean-up, so a signal handled during it does not try to unmount a
        // volume that is already gone.
        m_mounted = false;
    }
    cleanUpAndTerminate(std::move(completion));
}

DaemonMountComponentsFactory* AppDelegate::componentsFactory() const
{
    std::lock_guard lock(m_mutex);
    // The pointer is handed out after the lock is released and does not own anything. Callers
    // should use it at once, test it for null and not store it.
    return m_componentsFactory.get();  // destroyed only by run(), after termination
}

// The volume is gone: the engines stop in order (uploads handed to their store, locks released, pending
// deletes sent, the legacy database closed), then the cache keeps only what waits for upload.
void AppDelegate::cleanUpAndTerminate(std::function<void()> completion)
{
    // The components may be missing, as run() moves them out before it destroys the mounter. In
    // that case there is nothing to shut down here and the factory's destruction stops the
    // engines.
    auto* components = componentsFactory();
    if (components)
        components->shutdown();
    cleanCache();
    if (completion)
        completion();  // posts status 2, then terminates
}

void AppDelegate::failMount(const std::string& error, const std::filesystem::path& path)
{
    Logger::sharedLogger()->error("Drive Mount failed", {{"error", error}, {"path", path.string()}});
    // The notifier is missing only before setupOrvaneDriveNotifier() has run. Then nothing can be
    // told to the application and the daemon ends directly.
    auto notifier = orvaneDriveNotifier();
    if (!notifier) {
        terminate(DaemonExitCode::mountFailed);
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The exit code waits for the outcome of the status message, and a delivery error is ignored.
    // Setting it earlier would let run() close the client while the message is still on its way.
    notifier->postStatus(OrvaneFileSystemStatus::mountFailed, nlohmann::json::object(), [weak](const std::optional<Error>&) {
        if (auto self = weak.lock())
            self->terminate(DaemonExitCode::mountFailed);
    });
}

// F. Ending the process.
void AppDelegate::terminateWithCriticalError()
{
    Logger::sharedLogger()->critical(
        "[CRITICAL] No access token found in Keychain, or access to key chain was restricted. The drive will not be mounted");
    auto& strings = LocalizedStrings::main();
    nlohmann::json notification = userNotificationJSON(
        strings.string("Drives", "com.orvane.drives.alert.connection.failed", "Unable to connect drive."),
        strings.string("Permission", "com.orvane.permission.alert.accessToken.notFound", "No access token found in Keychain."));
    // Without a client (launch arguments missing) nothing reaches the application.
    struct Delivery {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared between the reply callbacks and the waiting task. The wait can give up after five
    // seconds while a callback is still outstanding, so neither side can own the state alone.
    auto delivery = std::make_shared<Delivery>();
    // Used for a reply and for an error alike: what counts is that the attempt is over, not
    // whether the user saw the message.
    auto finish = [delivery] {
        std::lock_guard lock(delivery->mutex);
        delivery->finished = true;
        delivery->done.notify_all();
    };
    auto operation = OVOrvaneDriveClientBridge::sharedInstance().call(
        "filesystem_user_notification", nlohmann::json{{"notification", notification}},
        [finish](const nlohmann::json&) { finish(); }, [finish](const std::optional<Error>&) { finish(); });
    if (!operation) {
        terminate(DaemonExitCode::criticalError);
        return;
    }
    // The reply comes on the client's callbacks queue, where this may run: wait for it elsewhere, so that
    // closing the client at exit does not cancel the notification.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::global()->async([weak, delivery] {
        {
            std::unique_lock lock(delivery->mutex);
            // The condition covers a reply that came before the wait began, which would otherwise
            // cost the full five seconds, and wake-ups without a reply. A timeout is not treated
            // differently, as the process ends either way.
            delivery->done.wait_for(lock, kNotificationDeliveryTimeout, [&] { return delivery->finished; });
        }
        if (auto self = weak.lock())
            self->terminate(DaemonExitCode::criticalError);
    });
}

void AppDelegate::terminate(DaemonExitCode code)
{
    // The first code stands: if mountFailed is recorded and the teardown then reports unmounted,
    // the process still returns mountFailed. This may be called repeatedly and from different
    // threads. It does not stop anything itself; run() does that when it sees the code.
    std::lock_guard lock(m_mutex);
    if (!m_exitCode)
        m_exitCode = code;
    m_terminated.notify_all();
}

void AppDelegate::handleTerminationSignal(int signal)
{
    Logger::sharedLogger()->info("Termination signal received", {{"signal", signal}});
    GMUserFileSystem* fileSystem = nullptr;
    bool mounted = false;
    {
        // Both values are read under one lock. The file system belongs to the mounter, which stays
        // alive during this call because run() calls this method and destroys the mounter later on
        // the same thread.
        std::lock_guard lock(m_mutex);
        mounted = m_mounted;
        fileSystem = m_driveMounter ? m_driveMounter->userFileSystem() : nullptr;
    }
    // Covers a signal during the start or after the unmount: there is no volume to release, so the
    // exit code is set directly.
    if (!mounted || !fileSystem) {
        terminate(DaemonExitCode::unmounted);
        return;
    }
    // The unmount reaches the mounter as for any other unmount: clean-up, status 2, termination.
    if (auto result = fileSystem->unmount(GMUserFileSystem::UnmountMode::normal); !result) {
        // A normal unmount fails while files are open. The lazy one detaches the volume from the
        // tree at once and lets the open files finish. If that fails too, the error is logged and
        // the deadline in run() ends the process.
        Logger::sharedLogger()->warning("Volume busy at shutdown: detaching it", {{"error", result.error().message}});
        if (auto lazy = fileSystem->unmount(GMUserFileSystem::UnmountMode::lazy); !lazy)
            Logger::sharedLogger()->error("Couldn't unmount the drive.", {{"error", lazy.error().message}});
    }
}

void AppDelegate::authenticationRejected()
{
    Logger::sharedLogger()->info(
        "Authentication failed. User will be asked to re login to generate a new access token.");
    // Just a status goes out and the daemon keeps running with its volume mounted. No completion
    // is passed, so the outcome of the message is not looked at.
    if (auto notifier = orvaneDriveNotifier())
        notifier->postStatusValue(DKOrvaneDriveNotifier::kStatusAuthenticationRejected, nlohmann::json::object(), nullptr);
}

std::shared_ptr<OrvaneDriveClient> AppDelegate::orvaneDriveClient() const
{
    std::lock_guard lock(m_mutex);
    return m_orvaneDriveClient;
}

std::shared_ptr<CloudOnlyNetworkingBridge> AppDelegate::networkingBridge() const
{
    std::lock_guard lock(m_mutex);
    return m_networkingBridge;
}

std::vector<std::string> AppDelegate::addonDomains(const Drive& drive)
{
    // The list starts with the service domain, which a non-empty text in the bundle information
    // replaces. The type is tested first, because get<std::string>() throws for another type.
    std::string serviceDomain = OrvaneDomain::kDefaultBaseDomain;
    auto bundle = BuildInfo::mainBundleInfo();
    if (bundle.is_object() && bundle.contains("OrvaneDomain") && bundle["OrvaneDomain"].is_string() &&
        !bundle["OrvaneDomain"].get<std::string>().empty())
        serviceDomain = bundle["OrvaneDomain"].get<std::string>();
    std::vector<std::string> domains{serviceDomain};
    for (const auto& domainURL : {drive.domainURLString, drive.actualDomainURLString}) {
        // A value without a scheme is read as https, so a bare host name is recognised too. An
        // empty or unreadable value gives no host and adds no entry. When both addresses name the
        // same host, it appears twice.
        auto host = URLParts::hostOf(domainURL, URLParts::MissingScheme::assumeHTTPS);
        if (!host.empty())
            domains.push_back(host);
    }
    return domains;
}

// The add-on commands of the drive: the item from the mount's metadata storage or listing provider, the
// request with the drive's user, domain and device, over the user's proxy, logged in "networking.log".
std::shared_ptr<DKAddonCommandsNotificationHandler> AppDelegate::makeAddonCommandsHandler()
{
    // Returns null without an account or drive. setupNetworking() should have run first, since the
    // logger it stored is copied here and not looked up later.
    auto user = OrvaneUserInfo::getCurrentUser();
    auto account = user->account();
    if (!account || !account->drive)
        return nullptr;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DKAddonCommandsNotificationHandler::Collaborators collaborators;
    // Reads the account at each command, so a changed user or device is used at once. An unknown
    // user id becomes an empty string and not "0".
    collaborators.drive = []() -> std::optional<DKAddonCommandsNotificationHandler::Drive> {
        auto account = OrvaneUserInfo::getCurrentUser()->account();
        if (!account || !account->drive)
            return std::nullopt;
        const auto& drive = *account->drive;
        return DKAddonCommandsNotificationHandler::Drive{
            drive.driveUUID, drive.userId ? std::to_string(*drive.userId) : std::string(), drive.domain(), drive.deviceID};
    };
    // Storage and listing provider are fetched per command and belong to the components factory.
    // Null is returned once the delegate or the factory is gone, so the handler must expect it.
    collaborators.metadataDb = [weak]() -> MetadataStorage* {
        auto self = weak.lock();
        auto* components = self ? self->componentsFactory() : nullptr;
        return components ? components->metadataStorage() : nullptr;
    };
    collaborators.listingDataProvider = [weak]() -> DKListingDataProvider* {
        auto self = weak.lock();
        auto* components = self ? self->componentsFactory() : nullptr;
        return components ? components->listingDataProvider() : nullptr;
    };
    collaborators.proxyProvider = user;
    {
        std::lock_guard lock(m_mutex);
        collaborators.logger = m_networkingLogger;
    }
    // Unlike the lookups above, the list of domains is worked out once, from the drive as it is
    // when the handlers are registered.
    collaborators.allowedDomains = addonDomains(*account->drive);
    return std::make_shared<DKAddonCommandsNotificationHandler>(std::move(collaborators));
}

std::shared_ptr<DKOrvaneDriveNotifier> AppDelegate::orvaneDriveNotifier() const
{
    std::lock_guard lock(m_mutex);
    return m_orvaneDriveNotifier;
}

void AppDelegate::orvaneDriveClientDidReceiveNotification(
    OrvaneDriveClient&, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification)
{
    // The dispatcher is created in mountFilesystem(), so notifications that arrive before that are
    // dropped. The copy keeps it alive while it dispatches, and the lock is released first because
    // handlers such as the sync availability one take it again.
    std::shared_ptr<DKOrvaneDriveNotificationHandlerDispatcher> dispatcher;
    {
        std::lock_guard lock(m_mutex);
        dispatcher = m_notificationHandlerDispatcher;
    }
    if (dispatcher && notification)
        dispatcher->dispatch(*notification);
}

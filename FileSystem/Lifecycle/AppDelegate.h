// The file-system daemon's root object: reads the launch arguments, sets up logging, connects to the
// application's IPC server, asks it for the drive ("drives_details"), builds the shared services and the
// mounter, mounts the volume, and ends the process when the volume goes away or start-up cannot go on.
// One per process; every other part of the daemon gets the shared services from it.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/LaunchContext/DKDriveLaunchArguments.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotifier.h"
#include "FileSystem/Lifecycle/DaemonMountComponentsFactory.h"
#include "FileSystem/Lifecycle/DriveCacheCleaner.h"
#include "FileSystem/Lifecycle/DriveDaemonLock.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounter.h"

class ApplicationReachability;
class DKAddonCommandsNotificationHandler;
struct Drive;
class BackendDispatcher;
class Logger;
class CloudOnlyNetworkingBridge;
class DaemonConnectionMonitor;

// The process's exit status.
enum class DaemonExitCode : int { unmounted = 0, criticalError = 1, mountFailed = 2, shutdownTimedOut = 3 };

// Owner: the program's main (std::shared_ptr; callbacks hold it weakly). run() is the main loop and runs
// on the main thread, which must have SIGTERM, SIGINT and SIGHUP blocked before any thread started.
// Start-up after "drives_details", the notification handlers and the mount run on the IPC client's
// callbacks queue; mount events arrive on the FUSE host's threads. m_mutex guards the objects made after
// start (client, notifier, mounter, drive) and the termination state; nothing is called out under it.
class AppDelegate : public OrvaneDriveClientDelegate,
                    public OrvaneDriveMounterDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // The key text of the cipher that opens the sealed values of the drive details (the proxy password).
    static constexpr const char* kDataCipherKeyText = "com.orvane.Orvane-Drive.secrets";

    // How long a failed IPC connect is retried before the daemon gives up.
    static constexpr auto kConnectRetryInterval = std::chrono::milliseconds(500);
    static constexpr int kConnectAttempts = 10;
    // After SIGTERM the volume is unmounted and the status posted; past this the process ends anyway.
    static constexpr auto kShutdownTimeout = std::chrono::seconds(20);

    // `arguments`: argv[1...].
    static std::shared_ptr<AppDelegate> create(std::vector<std::string> arguments);
    ~AppDelegate() override;

    // Runs start-up and waits until the process should end; returns its exit status. Unmounts what is
    // still mounted before returning.
    int run();

    // The main thread's wait: runs the work queued on the process's main queue (DispatchQueue::main()) while
    // it waits up to `timeout` for one of `signals` (which must be blocked on the calling thread). Looks at
    // the signals between tasks and at least every few milliseconds; returns the signal taken, if any.
    static std::optional<int> runMainQueueUntilSignal(const sigset_t& signals, std::chrono::milliseconds timeout);

    // Launch arguments: the three texts are required and "driveId" must be a UUID (it names a log folder).
    static std::optional<DKDriveLaunchArguments> launchArguments(const std::vector<std::string>& arguments);
    // The reply of "drives_details" for the log: every secret value (tokens, passwords...) masked.
    static nlohmann::json redactedDriveDetails(const nlohmann::json& reply);

    // What the cloud events need of the current user's account (read anew at each call: tokens change).
    static REDAccount currentEventsAccount();
    // The mount's components while the daemon runs; none before the mount and after run() ends.
    DaemonMountComponentsFactory* componentsFactory() const;

    // The drive's entry of a "cloud_configurations_load_configurations" reply: {domain URL: {user id as
    // text: configuration}}; none for any other shape.
    static std::optional<nlohmann::json> driveCloudConfiguration(const nlohmann::json& reply,
                                                                 const std::string& domainURL,
                                                                 std::optional<std::uint64_t> userId);

    // The hosts an add-on command may send the drive's item to: the service's domain and the drive's hosts.
    static std::vector<std::string> addonDomains(const Drive& drive);

    // Called by the storage web API when the service rejects the access token: posts status 4.
    void authenticationRejected();

    std::shared_ptr<OrvaneDriveClient> orvaneDriveClient() const;
    std::shared_ptr<DKOrvaneDriveNotifier> orvaneDriveNotifier() const;
    // The drive's networking; none before the drive details arrived.
    std::shared_ptr<CloudOnlyNetworkingBridge> networkingBridge() const;
    const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher() const { return m_listenersDispatcher; }
    const OrvaneDriveWorkingDirectory& workingDirectoryManager() const { return *m_workingDirectoryManager; }
    const std::optional<DKDriveLaunchArguments>& driveLaunchArguments() const { return m_driveLaunchArguments; }

    // IPC client delegate.
    void orvaneDriveClientDidReceiveNotification(
        OrvaneDriveClient& client, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override;
    // Mounter delegate.
    void orvaneDriveMounterWillMount(OrvaneDriveMounter& mounter) override;
    void orvaneDriveMounterDidMount(OrvaneDriveMounter& mounter) override;
    void orvaneDriveMounterDidFailToMount(OrvaneDriveMounter& mounter, const Error& error) override;
    void orvaneDriveMounterDidUnmount(OrvaneDriveMounter& mounter, std::function<void()> completion) override;
    void orvaneDriveMounterWillUnmount(OrvaneDriveMounter& mounter) override {}

private:
    explicit AppDelegate(std::vector<std::string> arguments);

    // The steps of start-up, in order.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void setupOrvaneDriveClient(const std::string& serverEndpoint, const std::string& notificationsEndpoint);
    Status connectWithRetries(OrvaneDriveClient& client);
    void fetchDriveDetails();
    void didReceiveDriveDetails(const nlohmann::json& reply);
    bool setupNetworking();
    void initApplicationReachability();
    void setSyncAvailability(bool enabled);
    void setupOrvaneDriveNotifier();
    void checkUserAndMount();
    void mountFilesystem(const std::string& drivePreferencesKey);
    void setupNotificationHandlerDispatcher(OrvaneDriveMounter& mounter);
    std::shared_ptr<DKAddonCommandsNotificationHandler> makeAddonCommandsHandler();
    void requestCloudConfiguration();
    void requestSyncAvailability();
    void cleanCache();
    void cleanUpAndTerminate(std::function<void()> completion);

    void terminateWithCriticalError();
    // Takes the drive's lock (DriveDaemonLock); false, with the exit code set, while another daemon of the
    // drive holds it.
    bool takeDriveLock();
    // Start-up could not build the mount: status 1, "Drive Mount failed", the process ends.
    void failMount(const std::string& error, const std::filesystem::path& path);
    void terminate(DaemonExitCode code);
    // SIGTERM, SIGINT, SIGHUP: unmount (lazily when the volume is busy); terminate at once when not mounted.
    void handleTerminationSignal(int signal);
    std::optional<DriveCacheCleaner::Paths> cachePaths() const;

    // Set once in the constructor (or in applicationWillFinishLaunching, before any other thread).
    const std::vector<std::string> m_arguments;
    std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
    std::unique_ptr<OrvaneDriveWorkingDirectory> m_workingDirectoryManager;
    std::optional<DKDriveLaunchArguments> m_driveLaunchArguments;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_terminated;
    std::optional<DaemonExitCode> m_exitCode;
    std::shared_ptr<OrvaneDriveClient> m_orvaneDriveClient;
    std::shared_ptr<DKOrvaneDriveNotifier> m_orvaneDriveNotifier;
    std::shared_ptr<DKOrvaneDriveNotificationHandlerDispatcher> m_notificationHandlerDispatcher;
    std::shared_ptr<BackendDispatcher> m_backendDispatcher;
    std::shared_ptr<CloudOnlyNetworkingBridge> m_networkingBridge;
    std::shared_ptr<ApplicationReachability> m_applicationReachability;
    std::shared_ptr<Logger> m_networkingLogger;  // "networking.log"
    std::shared_ptr<DaemonConnectionMonitor> m_connectionMonitor;
    std::unique_ptr<DaemonMountComponentsFactory> m_componentsFactory;
    std::unique_ptr<OrvaneDriveMounter> m_driveMounter;
    // The drive's lock, held from launch to the process's end (released by the kernel then).
    std::unique_ptr<ProcessLockFile> m_driveLock;
    std::string m_driveName;
    std::string m_driveUUID;
    bool m_mounted = false;
};

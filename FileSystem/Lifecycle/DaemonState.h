// The state the file-system daemon's launch, session and shutdown share: what the launch reads once
// (arguments, working directory, listeners), and the objects made after start (client, notifier,
// networking, mount) with the termination state behind one mutex; and the form of the user notifications
// both the session and the shutdown send.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/LaunchContext/DKDriveLaunchArguments.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "FileSystem/Lifecycle/DriveCacheCleaner.h"
#include "Platform/Dispatch/Mutex.h"

class ApplicationReachability;
class BackendDispatcher;
class OVHybridNetworkingBridge;
class DaemonConnectionMonitor;
class DaemonMountComponentsFactory;
class DKVortiqSyncedDetector;
class DKOrvaneDriveNotificationHandlerDispatcher;
class DKOrvaneDriveNotifier;
class Logger;
class OrvaneDriveClient;
class OrvaneDriveMounter;

namespace daemonlifecycle {

// The process's exit status.
enum class DaemonExitCode : int { unmounted = 0, criticalError = 1, mountFailed = 2, shutdownTimedOut = 3 };

// Owner: DaemonLaunch, shared with DaemonSession and DaemonShutdown (std::shared_ptr). The launch
// members are written on the main thread before any other thread starts and only read afterwards; the
// rest is read and written with `mutex` held, and nothing is called out under it: the queries return
// copies. One mutex, no lock order.
struct DaemonState {
    DaemonState();
    ~DaemonState();
    DaemonState(const DaemonState&) = delete;
    DaemonState& operator=(const DaemonState&) = delete;

    // The copies of the guarded objects, each taken under the mutex.
    std::shared_ptr<OrvaneDriveClient> client() const EXCLUDES(mutex);
    std::shared_ptr<DKOrvaneDriveNotifier> notifier() const EXCLUDES(mutex);
    // The drive's networking; none before the drive details arrived.
    std::shared_ptr<OVHybridNetworkingBridge> networkingBridge() const EXCLUDES(mutex);
    std::shared_ptr<DaemonConnectionMonitor> connectionMonitor() const EXCLUDES(mutex);
    std::shared_ptr<DKOrvaneDriveNotificationHandlerDispatcher> notificationHandlerDispatcher() const EXCLUDES(mutex);
    // The mount's components while the daemon runs; none before the mount and after the shutdown's last
    // step, which alone destroys them (after termination).
    DaemonMountComponentsFactory* componentsFactory() const EXCLUDES(mutex);
    std::string driveName() const EXCLUDES(mutex);
    std::string driveUUID() const EXCLUDES(mutex);
    // The drive's cache and temporary cache folders; none before the drive details arrived.
    std::optional<DriveCacheCleaner::Paths> cachePaths() const EXCLUDES(mutex);

    // Set once at launch, on the main thread, before any other thread.
    std::vector<std::string> arguments;  // argv[1...]
    std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
    std::unique_ptr<OrvaneDriveWorkingDirectory> workingDirectory;
    std::optional<DKDriveLaunchArguments> launchArguments;

    // Guarded by mutex.
    mutable Mutex mutex;
    std::optional<DaemonExitCode> exitCode GUARDED_BY(mutex);
    std::shared_ptr<OrvaneDriveClient> orvaneDriveClient GUARDED_BY(mutex);
    std::shared_ptr<DKOrvaneDriveNotifier> orvaneDriveNotifier GUARDED_BY(mutex);
    std::shared_ptr<DKOrvaneDriveNotificationHandlerDispatcher> notificationHandlers GUARDED_BY(mutex);
    std::shared_ptr<BackendDispatcher> backendDispatcher GUARDED_BY(mutex);
    std::shared_ptr<OVHybridNetworkingBridge> bridge GUARDED_BY(mutex);
    std::shared_ptr<ApplicationReachability> applicationReachability GUARDED_BY(mutex);
    std::shared_ptr<Logger> networkingLogger GUARDED_BY(mutex);  // "networking.log"
    std::shared_ptr<DaemonConnectionMonitor> daemonConnectionMonitor GUARDED_BY(mutex);
    std::shared_ptr<DKVortiqSyncedDetector> vortiqSyncedDetector GUARDED_BY(mutex);  // the listings' synced folders
    std::unique_ptr<DaemonMountComponentsFactory> components GUARDED_BY(mutex);
    std::unique_ptr<OrvaneDriveMounter> mounter GUARDED_BY(mutex);
    std::string name GUARDED_BY(mutex);  // the drive's
    std::string uuid GUARDED_BY(mutex);  // the drive's
    bool mounted GUARDED_BY(mutex) = false;
    bool unmountAsked GUARDED_BY(mutex) = false;  // once asked, a detach from outside is watched for
    bool volumeGoing GUARDED_BY(mutex) = false;   // unmounting (not refused) or detached while in use
};

// A user notification in the form the application decodes: the title, the body, and the user
// information as the base64 text of its JSON.
nlohmann::json userNotificationJSON(const std::string& title, const std::string& body,
                                    const nlohmann::json& userInfo = nlohmann::json::object());

}  // namespace daemonlifecycle

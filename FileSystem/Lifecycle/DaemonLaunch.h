// The file-system daemon's launch and main loop: reads the launch arguments, sets up logging, takes the
// drive's lock, connects to the application's IPC server (the session then asks for the drive and
// mounts), and runs the main queue while it waits for the end or a termination signal. It makes the
// session, the shutdown and the state they share.
#pragma once

#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/LaunchContext/DKDriveLaunchArguments.h"
#include "FileSystem/Lifecycle/DaemonSession.h"
#include "FileSystem/Lifecycle/DaemonShutdown.h"
#include "FileSystem/Lifecycle/DaemonState.h"
#include "FileSystem/Lifecycle/DriveDaemonLock.h"
#include "Platform/Error.h"

class OrvaneDriveClient;


namespace daemonlifecycle {

// Owner: the program's main (std::shared_ptr; callbacks hold it weakly). One per process. run() is the
// main loop and runs on the main thread, which must have SIGTERM, SIGINT and SIGHUP blocked before any
// thread started.
class DaemonLaunch : public std::enable_shared_from_this<DaemonLaunch> {
public:
    // How long a failed IPC connect is retried before the daemon gives up.
    static constexpr auto kConnectRetryInterval = std::chrono::milliseconds(500);
    static constexpr int kConnectAttempts = 10;
    // After SIGTERM the volume is unmounted and the status posted; past this the process ends anyway.
    static constexpr auto kShutdownTimeout = std::chrono::seconds(20);
    // A volume busy at SIGTERM is detached, and served on while its programs still hold files open, so
    // that a file being saved is released (and uploaded) as usual; past this its session ends: the opens
    // still there count as never released (what they wrote is kept from the cloud for the next start).
    static constexpr auto kBusyVolumeGrace = std::chrono::seconds(3);

    // `arguments`: argv[1...].
    static std::shared_ptr<DaemonLaunch> create(std::vector<std::string> arguments);
    ~DaemonLaunch();

    // Runs start-up and waits until the process should end; returns its exit status. Unmounts what is
    // still mounted before returning.
    int run();

    // The main thread's wait: runs the work queued on the process's main queue (DispatchQueue::main()) while
    // it waits up to `timeout` for one of `signals` (which must be blocked on the calling thread). Looks at
    // the signals between tasks and at least every few milliseconds; returns the signal taken, if any.
    static std::optional<int> runMainQueueUntilSignal(const sigset_t& signals, std::chrono::milliseconds timeout);
    // Launch arguments: the three texts are required and "driveId" must be a UUID (it names a log folder).
    static std::optional<DKDriveLaunchArguments> launchArguments(const std::vector<std::string>& arguments);

private:
    explicit DaemonLaunch(std::vector<std::string> arguments);

    // The steps of start-up, in order.
    void applicationWillFinishLaunching();
    // Takes the drive's lock (DriveDaemonLock); false, with the exit code set, while another daemon of the
    // drive holds it.
    bool takeDriveLock();
    void applicationDidFinishLaunching();
    static Status connectWithRetries(OrvaneDriveClient& client);

    // Set once in the constructor.
    const std::shared_ptr<DaemonState> m_state;
    const std::shared_ptr<DaemonShutdown> m_shutdown;
    const std::shared_ptr<DaemonSession> m_session;
    // Main thread only. The drive's lock, held from launch to the process's end (released by the kernel then).
    std::unique_ptr<ProcessLockFile> m_driveLock;
};

}  // namespace daemonlifecycle

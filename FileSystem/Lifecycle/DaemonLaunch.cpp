/*
 * Starts the daemon and keeps its main thread in a loop until the shutdown object reports the end.
 * Start-up prepares logging and arguments, then takes the drive's lock, then connects on a
 * background queue so that the main thread stays free for signals and main-queue work. The loop
 * turns a termination signal or a departing volume into two deadlines, a short one for a busy
 * volume and a longer one for the whole shutdown. Failures along the way set an exit code through
 * the shutdown object, and the loop's last step turns that into the process's status.
 */
#include "FileSystem/Lifecycle/DaemonLaunch.h"

#include <filesystem>
#include <thread>

#include "Common/CrashReport/ProcessCrashReporting.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/DKLoggerTemporaryBackend.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace daemonlifecycle {

namespace {

// Also roughly how late an expired deadline or a finished shutdown is noticed while the main queue
// is idle.
constexpr auto kSignalPollInterval = std::chrono::milliseconds(200);  // how often the main loop looks at its state

}  // namespace

std::shared_ptr<DaemonLaunch> DaemonLaunch::create(std::vector<std::string> arguments)
{
    // The constructor is private, which rules out std::make_shared. Shared ownership is needed
    // because applicationDidFinishLaunching() takes a weak reference to this object.
    return std::shared_ptr<DaemonLaunch>(new DaemonLaunch(std::move(arguments)));
}

// The state is declared first in the class and so built first; the shutdown and the session both
// receive it, and the session also the shutdown.
DaemonLaunch::DaemonLaunch(std::vector<std::string> arguments)
    : m_state(std::make_shared<DaemonState>()),
      m_shutdown(DaemonShutdown::create(m_state)),
      m_session(DaemonSession::create(m_state, m_shutdown))
{
    m_state->arguments = std::move(arguments);
}

DaemonLaunch::~DaemonLaunch() = default;

std::optional<int> DaemonLaunch::runMainQueueUntilSignal(const sigset_t& signals, std::chrono::milliseconds timeout)
{
    std::optional<int> taken;
    MainQueue::runUntil(
        [&] {
            timespec now{0, 0};  // only a signal already pending
            // Takes the signal off the pending set, so each one is reported once. With none
            // pending the call returns -1 and the wait goes on.
            int signal = ::sigtimedwait(&signals, nullptr, &now);
            if (signal > 0)
                taken = signal;
            return taken.has_value();
        },
        timeout);
    return taken;
}

std::optional<DKDriveLaunchArguments> DaemonLaunch::launchArguments(const std::vector<std::string>& arguments)
{
    auto launch = DKDriveLaunchArguments::launchArguments(arguments);
    if (!launch || !isUUIDString(launch->driveId))
        return std::nullopt;
    return launch;
}

int DaemonLaunch::run()
{
    applicationWillFinishLaunching();
    // A failed step has already asked the shutdown to terminate, so control still passes through
    // the loop to finish() instead of returning from here.
    if (m_state->launchArguments && takeDriveLock())
        applicationDidFinishLaunching();

    std::optional<std::chrono::steady_clock::time_point> shutdownDeadline;
    std::optional<std::chrono::steady_clock::time_point> busyVolumeDeadline;
    sigset_t signals;
    sigemptyset(&signals);
    // These must be the signals blocked before any thread started: an unblocked one would take its
    // default action and end the process instead of waiting to be taken here.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    while (!m_shutdown->terminated()) {
        // Tested ahead of the other steps, so a shutdown that hangs ends even while the volume
        // still counts as going.
        if (shutdownDeadline && std::chrono::steady_clock::now() >= *shutdownDeadline) {
            Logger::sharedLogger()->error("Shutdown did not finish in time: the daemon ends");
            m_shutdown->terminate(DaemonExitCode::shutdownTimedOut);
            break;
        }
        // A volume that goes ends within a bound, whatever its calls wait for and its programs hold.
        if (m_shutdown->volumeGoing()) {
            const auto now = std::chrono::steady_clock::now();
            // Each deadline is set only when it has none, since the volume still counts as going
            // on later passes. A volume that goes at second 0 gets its busy deadline at second 3
            // and the final one at second 20, and the latter never moves.
            if (!shutdownDeadline)
                shutdownDeadline = now + kShutdownTimeout;
            if (!busyVolumeDeadline)
                busyVolumeDeadline = now + kBusyVolumeGrace;
        }
        if (busyVolumeDeadline && std::chrono::steady_clock::now() >= *busyVolumeDeadline) {
            // Cleared first, so one expiry makes one call. While the volume still counts as going,
            // the next pass sets a new deadline 3 s ahead, and the call is repeated then.
            busyVolumeDeadline.reset();
            m_shutdown->endBusyVolume();
        }
        if (auto signal = runMainQueueUntilSignal(signals, kSignalPollInterval)) {
            // A second signal does not extend the time: SIGTERM at second 0 and SIGINT at second
            // 15 still end at second 20.
            if (!shutdownDeadline)
                shutdownDeadline = std::chrono::steady_clock::now() + kShutdownTimeout;
            // The handler runs for each signal taken, but the grace period starts only when it
            // answers true and none is running.
            if (m_shutdown->handleTerminationSignal(*signal) && !busyVolumeDeadline)
                busyVolumeDeadline = std::chrono::steady_clock::now() + kBusyVolumeGrace;
        }
    }
    return m_shutdown->finish();
}

// Logging and launch arguments.
void DaemonLaunch::applicationWillFinishLaunching()
{
    m_state->listenersDispatcher = OVListenersDispatcher::create();
    m_state->workingDirectory = OrvaneDriveWorkingDirectory::workingDirectory();
    m_state->launchArguments = launchArguments(m_state->arguments);
    auto logFolder = m_state->workingDirectory->logFolderDirectory();
    // Invalid arguments give no drive id to name the folder, yet the critical line below still
    // needs a log to go to.
    std::string logName = m_state->launchArguments ? m_state->launchArguments->driveId : "crash_exit";
    if (logFolder) {
        auto folder = std::filesystem::path(*logFolder) / "OrvaneFS" / logName;
        // The file logger writes into an existing folder; like every folder of the application-support
        // folder it is the user's alone.
        (void)ApplicationSupportPaths::createDirectories(folder);
        auto backend = DKLoggerTemporaryBackend::temporaryBackendWithPath(folder);
        // Error and critical lines also go to the crash reporter.
        auto crashReportBackend = std::make_shared<CrashReportLoggerBackend>();
        Logger::Backends backends;
        if (backend)
            backends.push_back(backend);
        // Without a file backend the crash reporter alone receives the records.
        backends.push_back(crashReportBackend);
        Logger::sharedLogger()->updateBackends(std::move(backends));
        if (backend)
            DKLogger::sharedInstance()->addBackend(backend);  // the older logger of the file-system layers
        DKLogger::sharedInstance()->addBackend(crashReportBackend);
        Logger::sharedLogger()->flush();  // the new list is in place before the next record is taken
    }
    // As early as the log can say so: the reporter starts with the first crash-report configuration the
    // application published (at once when one is stored), and says so in the drive's log.
    ProcessCrashReporting::start(ProcessCrashReporting::Program::fileSystemDaemon);
    // Checked only now, after the backends are in place, so that the reason for the exit is
    // recorded.
    if (!m_state->launchArguments) {
        Logger::sharedLogger()->critical("Launch arguments missing or invalid: \"apiEndpoint\", \"notificationsEndpoint\" "
                                         "and a UUID \"driveId\" are required");
        m_shutdown->terminateWithCriticalError();
        return;
    }
    Logger::sharedLogger()->debug("applicationWillFinishLaunching logger initialized");
}

bool DaemonLaunch::takeDriveLock()
{
    const auto& driveId = m_state->launchArguments->driveId;
    auto lock = DriveDaemonLock::take(*m_state->workingDirectory, driveId);
    if (!lock) {
        // The holder is looked up only for the log; 0 is written when it cannot be read.
        auto holder = m_state->workingDirectory->daemonLockFile(driveId).and_then(
            [](const std::string& path) { return ProcessLockFile::holder(path); });
        Logger::sharedLogger()->critical("Another OrvaneDriveFS serves this drive: the daemon ends without mounting",
                                         {{"error", lock.error().message}, {"holder", holder.value_or(0)}});
        m_shutdown->terminate(DaemonExitCode::criticalError);
        return false;
    }
    m_driveLock = std::move(*lock);
    return true;
}

// Connect to the application and ask for the drive.
void DaemonLaunch::applicationDidFinishLaunching()
{
    Logger::sharedLogger()->info("applicationDidFinishLaunching");
    // The client must be set up before the block below is queued, because the block takes it from
    // the shared state.
    m_session->setupOrvaneDriveClient(m_state->launchArguments->serverAPIEndpoint,
                                      m_state->launchArguments->serverNotificationsEndpoint);
    std::weak_ptr<DaemonLaunch> weak = weak_from_this();
    // Connecting may sleep between attempts, which on the main thread would hold up signals and
    // deadlines. The weak reference does not keep the launch alive while the block is queued; once
    // running, the block holds it until it ends.
    DispatchQueue::global()->async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto client = self->m_state->client();
        if (auto connected = connectWithRetries(*client); !connected) {
            Logger::sharedLogger()->error("Error: Starting OrvaneConnect Client", {{"error", connected.error().message}});
            Logger::sharedLogger()->critical("OrvaneConnect could not be reached: the daemon ends without mounting");
            self->m_shutdown->terminate(DaemonExitCode::criticalError);
            return;
        }
        self->m_session->fetchDriveDetails();
    });
}

// Ten attempts with nine pauses of 500 ms add up to 4.5 s of waiting, plus the time of the
// connects themselves. The last attempt's error is the one returned.
Status DaemonLaunch::connectWithRetries(OrvaneDriveClient& client)
{
    Status result;
    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        result = client.connect();
        if (result)
            return result;
        Logger::sharedLogger()->warning("OrvaneConnect client did not connect",
                                        {{"attempt", attempt}, {"error", result.error().message}});
        // No pause follows the last attempt, since nothing is left to wait for.
        if (attempt < kConnectAttempts)
            std::this_thread::sleep_for(kConnectRetryInterval);  // gives the application time to start its server
    }
    return result;
}

}  // namespace daemonlifecycle

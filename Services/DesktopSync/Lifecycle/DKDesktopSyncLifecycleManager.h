// Keeps the external sync engine running as a child process: starts it with its argument vector (never
// through a shell), ends the stale instance of an earlier launch first, starts it again whenever it ends
// by itself (after a growing delay), and stops it on request. One engine instance at a time.
//
// Stale instances: only an engine this application started is ever ended. The pid file names the last
// instance by pid and start time; a process is ended only when it still has that start time, belongs to
// this user and runs the engine's executable. No process is ever looked up by its name.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"
#include "Services/DesktopSync/Lifecycle/DKDesktopSyncLifecycleManagerConfiguration.h"

class DaemonProcess;
class Logger;

// The engine's program and its argv[1...].
struct DKDesktopSyncRunTask {
    std::string program;
    std::vector<std::string> arguments;
};

// Owner: the sync-engine manager (std::shared_ptr, made with managerWithConfiguration). Thread-safe: all
// methods; m_mutex guards the current process and the relaunch state and is never held while a process
// is started, waited for or signalled; m_launchMutex lets one launch (with its stop of the previous
// instance) run at a time. run() blocks its caller while a previous instance ends; relaunches
// run on the serial queue "com.orvane.desktopsync.lifecycle".
class DKDesktopSyncLifecycleManager : public std::enable_shared_from_this<DKDesktopSyncLifecycleManager> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.desktop-sync-manager.lifecycle-manager.error";
    static constexpr const char* kRunFailedMessage = "Cannot run Desktop Sync exception.";
    static constexpr const char* kNotRunningMessage = "Desktop Sync task is not running so it can't be terminated";
    static constexpr const char* kTerminateFailedMessage = "Cannot terminate Desktop Sync exception.";
    static constexpr const char* kRelaunchMessage = "Sync Service Task terminated! Running it again.";
    static constexpr const char* kRelaunchFailedMessage = "Cannot re-run Sync Service.";
    static constexpr const char* kQueueLabel = "com.orvane.desktopsync.lifecycle";

    static std::shared_ptr<DKDesktopSyncLifecycleManager> managerWithConfiguration(
        DKDesktopSyncLifecycleManagerConfiguration configuration);
    // Stops the engine it started (SIGTERM, the stop grace, then SIGKILL) and waits for its end, without
    // a relaunch.
    ~DKDesktopSyncLifecycleManager();

    // Ends the stale instance, clears the terminating flag and starts a new engine. Fails with
    // "Cannot run Desktop Sync exception." (the cause under "exceptionInfo") when the engine's executable
    // is missing, an endpoint is absent or the program cannot be started; the engine ended at once is a
    // failure too.
    Status run();
    // SIGTERM to the running engine, without a relaunch and without waiting; a relaunch that waits for
    // its delay does not come. Fails when no engine runs.
    Status terminate();
    // SIGKILL to the running engine, without a relaunch and without waiting: for an engine that did not
    // end after terminate(). Fails when no engine runs.
    Status kill();
    // terminate() and, only when it succeeded, run().
    Status restart();
    bool isUpAndRunning() const;
    // While true an engine that ends is not started again; run() clears it.
    bool isTerminating() const;
    void setIsTerminating(bool terminating);
    // Waits at most `limit` for the engine of the last launch to end; true when none runs.
    bool waitUntilEnded(std::chrono::milliseconds limit);
    // The running engine's process id.
    std::optional<pid_t> enginePid() const;
    // Called (on the lifecycle queue) after an engine that had ended was started again.
    void setRelaunchHandler(std::function<void()> handler);
    // Called on the thread that saw the end, when an engine of this manager ended by itself (not one that
    // terminate() or a newer launch stopped), also while terminating; its relaunch, if any, comes only
    // after the handler has returned, and its wait is not lengthened by it.
    void setEndedHandler(std::function<void()> handler);

    // Step 1 of run(): stops the previous launch's engine (bounded by the stop grace) and ends the
    // instance the pid file names when it is ours.
    void killExistingInstances();
    Expected<DKDesktopSyncRunTask> generateRunTask() const;
    // The engine's executable; fails ("Cannot find Storage Service") when it is not an executable file.
    Expected<std::string> launchPath() const;

    const DKDesktopSyncLifecycleManagerConfiguration& configuration() const { return m_configuration; }

private:
    // The signal to the running engine, whose end brings no relaunch; fails when no engine runs.
    Status endWithSignal(int signal);
    explicit DKDesktopSyncLifecycleManager(DKDesktopSyncLifecycleManagerConfiguration configuration);
    Status launch();
    void engineEnded(unsigned long generation);
    void relaunch(unsigned long generation);
    void endStrayFromPidFile();
    void writePidFile(pid_t pid) const;
    std::shared_ptr<Logger> logger() const;

    // Set once in the constructor.
    const DKDesktopSyncLifecycleManagerConfiguration m_configuration;
    const DispatchQueuePtr m_queue;
    // Held through a whole run() or relaunch, so two launches never overlap (before m_mutex).
    Mutex m_launchMutex;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::shared_ptr<DaemonProcess> m_dsTask GUARDED_BY(m_mutex);
    // Bumped by every launch and stop: a process whose generation is not the current one has had its
    // termination handler removed.
    unsigned long m_generation GUARDED_BY(m_mutex) = 0;
    bool m_isTerminating GUARDED_BY(m_mutex) = false;
    std::chrono::steady_clock::time_point m_launchedAt GUARDED_BY(m_mutex);
    std::chrono::milliseconds m_nextRelaunchDelay GUARDED_BY(m_mutex);
    std::function<void()> m_relaunchHandler GUARDED_BY(m_mutex);
    std::function<void()> m_endedHandler GUARDED_BY(m_mutex);
};

// Connects and disconnects drives: starts one file-system daemon per drive and follows its status
// reports ("filesystem_status": 0 mounted, 1 mount failed, 2 unmounted, 3 unmount failed, 4
// authentication rejected) and the end of its process. Every request is answered exactly once: by the
// daemon's report, by the end of the daemon, by a time limit, or (with failure) when a newer request for
// the same drive replaces it.
//
// Lock order: m_lock (recursive) alone; completions are posted to the callback queue, and the drives
// service is only asked to queue work while it is held.
//
// Work that reaches the connector from other threads (a daemon's end on its watcher thread, a time limit
// on the global queue, the identifiers updater's completion) enters through m_gate and holds no reference
// to the connector: the destructor closes the gate and waits for the calls inside, so none of them runs
// on, or ends the life of, a connector that is going (nor keeps it, and what it owns, alive past its
// owner, for instance into the end of the program).
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Components/DriveOperationCoordinators/DKDriveTasksFactory.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Components/DriveOperationCoordinators/DaemonProcess.h"
#include "Components/DriveOperationCoordinators/MountTable.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DKListOpenedFilesManager.h"
#include "Platform/Dispatch/Mutex.h"

// Completes a drive's user and workgroup identifiers before it connects (filled by the updaters).
// Thread-safe; the completion runs once on any thread.
class DKDriveIdentifiersUpdating {
public:
    virtual ~DKDriveIdentifiersUpdating() = default;
    virtual void updateIdentifiers(const std::shared_ptr<Drive>& drive, std::function<void(Status)> completion) = 0;
};

enum class DriveFileSystemStatus : int { mounted = 0, mountFailed = 1, unmounted = 2, unmountFailed = 3, authenticationRejected = 4 };

// Owner: the application (std::shared_ptr). Thread-safe: all methods. Completions run on the callback
// queue (the main queue in the application).
class DKDriveConnector : public std::enable_shared_from_this<DKDriveConnector> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.drives.connector";
    enum ErrorCode : int {
        daemonNotStarted = 1,      // the daemon program could not be started
        daemonEnded = 2,           // the daemon ended before it reported the outcome
        timedOut = 3,              // no report within the time limit; the daemon was stopped
        replaced = 4,              // a newer request for the same drive took the place of this one
        mountFailed = 5,           // the daemon reported that mounting failed
        unmountFailed = 6,         // the daemon reported that unmounting failed
        unmountToolFailed = 7,     // the unmount tool could not be started or failed
    };
    using Completion = std::function<void(bool success, std::shared_ptr<Drive> drive, std::optional<Error> error)>;

    // How long a pending disconnect waits for the unmount report of a daemon that exited by itself.
    static constexpr std::chrono::milliseconds kLateUnmountReportGrace{2000};

    struct Limits {
        std::chrono::milliseconds connect = std::chrono::seconds(90);     // daemon start to status 0
        std::chrono::milliseconds disconnect = std::chrono::seconds(60);  // unmount request to status 2
        std::chrono::milliseconds stopGrace = std::chrono::seconds(5);    // SIGTERM to SIGKILL
        std::chrono::milliseconds unmountTool = std::chrono::seconds(30);
    };

    struct Collaborators {
        std::shared_ptr<OrvaneDriveServer> server;  // publishes the unmount request; may be null
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveTasksFactory> tasksFactory;
        std::shared_ptr<DKDriveIdentifiersUpdating> identifiersUpdater;  // may be null
        DispatchQueuePtr callbackQueue;
        std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences;
        std::shared_ptr<MountTable> mountTable;  // none: /proc/self/mountinfo
        bool testModeEnabled = false;            // "ui_tests" = "enabled": nothing is started
        Limits limits;
        std::shared_ptr<DKListOpenedFilesManager> openedFilesLister;  // may be null: busy volumes are not examined
        // The lock file a drive's daemon holds (ProcessLockFile); none: daemons left from before are not
        // looked for. Before a connect, the holder (a daemon of the drive this connector did not start,
        // such as one left by an earlier run of the application) is ended, bounded by stopGrace + 5 s.
        std::function<std::optional<std::filesystem::path>(const Drive&)> daemonLockFile;
    };

    static std::shared_ptr<DKDriveConnector> create(Collaborators collaborators);
    // shutDown().
    ~DKDriveConnector();

    // At the application's end: stops every daemon still running (bounded by stopGrace each), a daemon
    // still connecting included, and answers what is pending with failure. Whoever else holds the
    // connector, nothing is started or answered afterwards. Idempotent; not from a completion.
    void shutDown();

    void connect(const std::shared_ptr<Drive>& drive, Completion completion);
    void disconnect(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, bool shouldReconnect, Completion completion);
    void forceDisconnect(const std::shared_ptr<Drive>& drive, Completion completion);
    // The daemon's status report (from "filesystem_status"): finds the drive by "driveUUID".
    void drivesStatusChanged(std::uint64_t status, const nlohmann::json& params);

    // Whether a connect of the drive waits for its daemon's answer (a new connect would replace it).
    bool isConnecting(const std::string& driveId) const;
    // The daemon process of a drive, when one runs (tests).
    std::shared_ptr<DaemonProcess> runningTask(const std::string& driveId) const;

private:
    struct Pending {
        Completion completion;
        std::uint64_t generation = 0;
    };
    explicit DKDriveConnector(Collaborators collaborators);

    // The way in for calls from other threads (see the top of the file). Thread-safe.
    class Gate {
    public:
        // Runs `body` unless the gate was closed; answers whether it ran.
        bool run(const std::function<void()>& body);
        // No call enters after this; returns when those inside have left (except the caller's own).
        void close();

    private:
        Mutex m_mutex;
        std::condition_variable_any m_left;
        bool m_closed GUARDED_BY(m_mutex) = false;
        std::vector<std::thread::id> m_inside GUARDED_BY(m_mutex);
    };
    // Wraps `body` to run through the gate on the connector.
    template <typename... Arguments>
    std::function<void(Arguments...)> gated(std::type_identity_t<std::function<void(DKDriveConnector&, Arguments...)>> body);

    void driveDidConnect(const std::shared_ptr<Drive>& drive);
    void failedConnectingDrive(const std::shared_ptr<Drive>& drive);
    void driveDidDisconnect(const std::shared_ptr<Drive>& drive);
    void failedDisconnectingDrive(const std::shared_ptr<Drive>& drive);
    void driveDidTerminate(const std::shared_ptr<Drive>& drive, const ProcessTermination& termination,
                           std::uint64_t taskGeneration);
    void cleanupOldFilesystemIfNeeded(const std::shared_ptr<Drive>& drive);
    void startDaemon(const std::shared_ptr<Drive>& drive, std::uint64_t generation);
    void startForcedUnmount(const std::shared_ptr<Drive>& drive);
    bool runUnmountToolAndWait(const std::shared_ptr<Drive>& drive);

    // Stores a completion, answering a replaced one with failure.
    std::uint64_t storeLocked(std::map<std::string, Pending>& table, const std::string& driveId, Completion completion)
        REQUIRES(m_lock);
    // Takes the completion out (when the generation matches, or any when none) and answers it.
    bool answer(std::map<std::string, Pending>& table, const std::shared_ptr<Drive>& drive, bool success,
                std::optional<Error> error, std::optional<std::uint64_t> generation = std::nullopt);
    void deliver(const Completion& completion, const std::shared_ptr<Drive>& drive, bool success, std::optional<Error> error);
    void armTimer(std::chrono::milliseconds limit, std::function<void(DKDriveConnector&)> action);

    // Set once in the constructor.
    const std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    const Collaborators m_collaborators;
    const std::shared_ptr<MountTable> m_mountTable;
    mutable RecursiveMutex m_lock;
    std::uint64_t m_generation GUARDED_BY(m_lock) = 0;
    bool m_shutDown GUARDED_BY(m_lock) = false;  // a connect after shutDown() fails at once
    struct RunningTask {
        std::shared_ptr<DaemonProcess> process;
        std::uint64_t generation = 0;
    };
    std::map<std::string, RunningTask> m_runningTasks;
    std::set<std::string> m_drivesToReconnect;
    std::set<std::string> m_drivesToForceUnmount;
    std::map<std::string, Pending> m_disconnectCompletions;
    std::map<std::string, Pending> m_connectCompletions;
};

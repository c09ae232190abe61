// The application's service that asks the cloud, for every connected drive, which device actions an
// administrator has ordered for this device, and runs them: it polls on a timer and on demand, keeps
// the remote wipes in storage until they end and hands every action to the executor. It also answers
// the daemon status handler's question about a drive's pending actions.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/Mutex.h"
#include "Services/RemoteActionService/Action/DKRemoteActionExecutor.h"
#include "Services/RemoteActionService/Action/DKRemoteActionFactory.h"
#include "Services/RemoteActionService/Action/DKRemoteActionStorage.h"

// Owned by the application (std::shared_ptr). Thread-safe: all methods. Checks run on the global queue,
// replies on the backend's threads; m_mutex guards only the poll timer.
class DKRemoteActionService : public std::enable_shared_from_this<DKRemoteActionService> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remote.action.service";
    static constexpr auto kDefaultPollingInterval = std::chrono::seconds(900);

    using DetailsCompletion =
        std::function<void(std::optional<std::vector<DKRemoteActionDetails>> details, std::optional<Error> error)>;

    struct Collaborators {
        std::shared_ptr<DKRemoteActionDrivesSource> drives;
        std::shared_ptr<DKRemoteActionStorage> storage;
        std::shared_ptr<DKRemoteActionExecutor> executor;
        std::chrono::duration<double> pollingInterval = kDefaultPollingInterval;
        std::shared_ptr<DKRemoteActionBackends> backends;
        std::shared_ptr<DKRemoteActionFactory> factory;
        // Whether the drive (by id) has a connection now; null: always.
        std::function<bool(const std::string& driveId)> hasConnectionForDriveId;
        // Where the poll timer fires (default: the main queue).
        DispatchQueuePtr timerQueue;
    };

    static std::shared_ptr<DKRemoteActionService> create(Collaborators collaborators);
    explicit DKRemoteActionService(Collaborators collaborators);
    ~DKRemoteActionService();

    // Runs the stored actions, starts a check and the poll timer; fails when already running.
    [[nodiscard]] Status start();
    Status stop();
    // 0 while running, 1 while stopped.
    int status() const;

    // Checks every loaded drive, asynchronously; returns at once.
    void checkRemoteActions();
    void checkRemoteActionsForDrives();
    void checkRemoteActionsForDrive(const std::shared_ptr<Drive>& drive);
    // Handles the body of a device-action list reply for the drive.
    void processPayload(const std::string& body, const std::shared_ptr<Drive>& drive);
    void executeStoredActions();
    void executeAction(const std::shared_ptr<DKRemoteAction>& action, const std::shared_ptr<Drive>& drive);

    // The details of the drive's current device actions, asked afresh; nothing is built, stored or run.
    // The completion runs once, on a background queue: the details, or an error (a failed request or
    // reply, a drive without device id, the service gone). It never runs for a drive that is not loaded
    // or has no backend of its own cloud service (logged).
    void fetchRemoteActionsForDriveID(const std::string& driveId, DetailsCompletion completion);

private:
    // The drive's domain backend when it is the drive's own cloud service, else none (logged).
    std::shared_ptr<OVBackendService> listBackend(const Drive& drive);
    static std::vector<std::shared_ptr<DKRemoteAction>> sortedByUrgency(std::vector<std::shared_ptr<DKRemoteAction>> actions);

    // Set once in the constructor.
    const Collaborators m_collaborators;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    DispatchTimerPtr m_timer GUARDED_BY(m_mutex);
};

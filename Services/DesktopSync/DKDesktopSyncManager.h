// The application's single door to the external sync engine: starts it through the lifecycle manager,
// connects to its endpoint pair as a client, proves with one "ping" that it answers, and from then on runs
// the requests of the rest of the application one at a time, in submission order, on an operation queue
// that stays closed until the engine has answered. Every reply, delegate call and notification reaches
// the application on the serial queue "com.orvane.desktopsync.callbacks.queue".
//
// A request waits at most the transport's receive time-out for its reply; then it fails and the request
// socket is rebuilt. When the engine ends, the queue closes and a request waiting for its reply fails at
// once: the transport is closed, and connected afresh for the next engine. While the engine is down a
// request fails at once with code 600 and still waits in the closed queue; after the lifecycle manager
// has started the engine again, a new "ping", sent from the manager's own queue (never the lifecycle
// manager's, so a ping cannot delay the next relaunch), opens the queue and the waiting requests run in
// order, their callbacks called again with the engine's answer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"
#include "Common/IPC/Transport/DKIPCTransportProtocol.h"
#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Dispatch/OperationQueue.h"
#include "Platform/Error.h"
#include "Services/DesktopSync/DKDesktopSyncManagerDelegate.h"
#include "Services/DesktopSync/Lifecycle/DKDesktopSyncLifecycleManager.h"

class DKDesktopSyncAction;
class DKDesktopSyncNetworkDiagnosticsParameters;
class DKDesktopSyncUpdateSettingsRequestObject;
class Logger;

// Owner: the application (std::shared_ptr, made by DKDesktopSyncManagerFactory). Thread-safe: all
// methods. run() blocks its caller during the ping; requests run on the actions queue's own thread; the
// ping of a relaunched engine runs on the serial queue "com.orvane.desktopsync.relaunch-ping"; an engine's
// end is handled on the thread that saw it.
// Lock order: m_requestMutex before m_connectionMutex before m_mutex.
class DKDesktopSyncManager : public std::enable_shared_from_this<DKDesktopSyncManager> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.desktop-sync-manager.error";
    static constexpr const char* kCallbacksQueueLabel = "com.orvane.desktopsync.callbacks.queue";
    static constexpr const char* kActionsQueueLabel = "com.orvane.desktopsync.actions";
    static constexpr const char* kRelaunchPingQueueLabel = "com.orvane.desktopsync.relaunch-ping";
    static constexpr int kNotRunningCode = 600;
    static constexpr const char* kNotRunningMessage = "Sync service seems to be not running.";
    static constexpr const char* kPingNotReceivedMessage = "Sync Service error - ping not received";
    static constexpr const char* kTerminatedGracefullyMessage = "Sync Service terminated gracefully";
    // How long shutDown() waits for the engine to end from its "terminate" request (its reply and its
    // exit), and again after SIGTERM, before SIGKILL: the application's quit, which waits for it, stays
    // within a few seconds whatever the engine waits for (a stalled service, a hung request).
    static constexpr auto kEngineEndLimit = std::chrono::milliseconds(1500);
    static constexpr auto kEngineStopGrace = std::chrono::milliseconds(1000);
    // After SIGKILL, how long the engine's end is waited for.
    static constexpr auto kEngineKillWait = std::chrono::milliseconds(1000);

    // The reply's result (its "result" member, else the whole reply); none when the reply was not JSON.
    using Success = std::function<void(const std::optional<nlohmann::json>& result)>;
    // The error and the response, either may be none.
    using Failure = std::function<void(const std::optional<Error>& error,
                                       const std::shared_ptr<DKIPCTransportResponseProtocol>& response)>;

    // actionsQueue starts suspended. logger none: the shared logger.
    static std::shared_ptr<DKDesktopSyncManager> create(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                        std::shared_ptr<DKDesktopSyncLifecycleManager> lifecycleManager,
                                                        DispatchQueuePtr callbacksQueue,
                                                        std::shared_ptr<Logger> logger = nullptr);
    ~DKDesktopSyncManager();

    // True when the engine runs, the transport is connected and the engine answered the ping (or when
    // the engine was running already).
    Status run();
    // Queues the action; see the header comment for the callbacks. Callbacks are optional.
    void callAction(std::shared_ptr<DKDesktopSyncAction> action, Success success, Failure failure);
    // One "ping" straight through the transport; true when a reply with a result came. Waits for a
    // request in progress.
    bool executePing();
    // The application quits: an engine that ends is not started again.
    void terminating();
    // The application's end: terminating(), then a running engine is asked to end ("terminate") and, when
    // it does not answer or end within kEngineEndLimit, or never answered its ping (its requests wait in
    // the closed queue), it is ended by SIGTERM, and by SIGKILL when it is still there kEngineStopGrace
    // later; last, the Unix socket files an ended engine left behind are removed. Blocks the caller for
    // at most kEngineEndLimit + kEngineStopGrace + kEngineKillWait.
    void shutDown();

    void setDelegate(std::weak_ptr<DKDesktopSyncManagerDelegate> delegate);
    const std::shared_ptr<DKDesktopSyncLifecycleManager>& lifecycleManager() const { return m_lifecycleManager; }
    const std::shared_ptr<DKIPCTransportProtocol>& transport() const { return m_transport; }
    const DispatchQueuePtr& callbacksQueue() const { return m_callbacksQueue; }
    bool isActionsQueueSuspended() const { return m_actionsQueue.isSuspended(); }

    // ---- The engine's requests (one action each) ----
    void addedDrives(Success success, Failure failure);  // "ping", read for its "drives"
    void addDrive(const Drive& drive, const Token& token, const std::string& unsyncedContentLocation, Success success,
                  Failure failure);
    // "ping" first; "update_drive" when the engine lists the drive, else "add_drive".
    void updateDrive(const Drive& drive, const Token& token, const std::string& unsyncedContentLocation,
                     Success success, Failure failure);
    void removeDrive(const Drive& drive, Success success, Failure failure);
    void removeDrive(const Drive& drive, bool wipeUnsyncedFiles, Success success, Failure failure);
    void mountDrive(const Drive& drive, Success success, Failure failure);  // "start_sync"
    void startSync(const Drive& drive, Success success, Failure failure);   // "start_sync"
    void unmountDrive(const Drive& drive, Success success, Failure failure);  // "stop_sync"
    void stopSync(const Drive& drive, Success success, Failure failure);      // "stop_sync"
    void triggerSync(const std::string& driveId, Success success, Failure failure);
    void subscribePaths(const std::vector<std::string>& paths, const std::string& driveId, bool restore,
                        Success success, Failure failure);
    void unsubscribePaths(const std::vector<std::string>& paths, const std::string& driveId, Success success,
                          Failure failure);
    void includePaths(const std::vector<std::string>& paths, const std::string& driveId, Success success, Failure failure);
    void excludePaths(const std::vector<std::string>& paths, const std::string& driveId, Success success, Failure failure);
    void unsubscribeAllPathsDriveId(const std::string& driveId, Success success, Failure failure);
    void subscribedPathsDriveId(const std::string& driveId, Success success, Failure failure);
    void resendStatusesForPath(const std::string& path, const std::string& driveId, Success success, Failure failure);
    void addConnectedFolder(const std::string& driveId, const std::string& localPath, const std::string& cloudPath,
                            bool unregisterCloudSubfolders, Success success, Failure failure);
    void removeConnectedFolder(const std::string& driveId, const std::string& localPath, bool removeCloudFolder,
                               Success success, Failure failure);
    void fetchConnectedFolders(const std::string& driveId, Success success, Failure failure);
    void fetchSyncFilesForDriveId(const std::string& driveId, uint64_t operationType, int64_t limit, Success success,
                                  Failure failure);
    void fetchSkippedFilesForDriveId(const std::string& driveId, uint64_t category, int64_t limit, Success success,
                                     Failure failure);
    void ignoreSkippedFiles(const std::string& driveId, nlohmann::json entries, Success success, Failure failure);
    void fetchBatchStatusForDriveId(const std::string& driveId, int64_t batchId, Success success, Failure failure);
    void fetchStatsForDrive(const Drive& drive, Success success, Failure failure);
    void updateSettingsWithParameters(const DKDesktopSyncUpdateSettingsRequestObject& parameters, Success success,
                                      Failure failure);
    void changeSyncAvailability(bool enabled, Success success, Failure failure);
    void networkDiagnosticWithDrive(const Drive& drive, const std::string& actionID,
                                    const DKDesktopSyncNetworkDiagnosticsParameters& parameters, Success success,
                                    Failure failure);
    void prepareLogs(Success success, Failure failure);
    void terminate(Success success, Failure failure);  // "terminate"

private:
    DKDesktopSyncManager(std::shared_ptr<DKIPCTransportProtocol> transport,
                         std::shared_ptr<DKDesktopSyncLifecycleManager> lifecycleManager, DispatchQueuePtr callbacksQueue,
                         std::shared_ptr<Logger> logger);
    // The transport connected (again, after an engine ended) to the current engine.
    struct Connection {
        unsigned long engineEnds;  // engine ends counted when it was made
        bool engineRunning;        // false: the engine ended before (or while) the transport connected
    };
    Expected<Connection> connectTransportLocked() REQUIRES(m_requestMutex);
    bool executePingLocked() REQUIRES(m_requestMutex);
    // Opens the actions queue unless the engine that answered has ended since the connection was made.
    bool resumeActionsQueue(const Connection& connection);
    void engineRelaunched();
    void pingRelaunchedEngine();
    void engineEnded();
    std::shared_ptr<DKDesktopSyncManagerDelegate> currentDelegate() const;
    std::shared_ptr<Logger> logger() const;

    // Set once in the constructor.
    const std::shared_ptr<DKIPCTransportProtocol> m_transport;
    const std::shared_ptr<DKDesktopSyncLifecycleManager> m_lifecycleManager;
    const DispatchQueuePtr m_callbacksQueue;
    const std::shared_ptr<Logger> m_logger;
    const DispatchQueuePtr m_relaunchPingQueue;
    // Held through every request the manager sends and through a new connection of the transport, so
    // the transport is never connected afresh under a request of the connection before (which would then
    // wait out its time-out). It is declared before the actions queue, whose end waits for the running
    // operation: an operation may use it by address.
    Mutex m_requestMutex;
    OperationQueue m_actionsQueue{kActionsQueueLabel, 1};
    // Guarded by m_connectionMutex, which is also held through the transport's run() and close().
    Mutex m_connectionMutex;
    bool m_transportConnected GUARDED_BY(m_connectionMutex) = false;
    // Guarded by m_mutex, which is also held where the actions queue is suspended or resumed, so a resume
    // never follows the end of the engine that answered.
    mutable Mutex m_mutex;
    std::weak_ptr<DKDesktopSyncManagerDelegate> m_delegate GUARDED_BY(m_mutex);
    unsigned long m_engineEnds GUARDED_BY(m_mutex) = 0;
};

// Builds the manager: the callbacks queue, the engine's client transport (JSON-RPC requests, "DS"
// notifications) and the lifecycle manager.
class DKDesktopSyncManagerFactory {
public:
    static std::shared_ptr<DKDesktopSyncManager> managerWithTransportConfiguration(
        DKIPCTransportConfiguration transportConfiguration,
        DKDesktopSyncLifecycleManagerConfiguration lifecycleManagerConfiguration);
};

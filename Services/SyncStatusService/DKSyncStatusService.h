// The application's one view of what has not reached the cloud yet. For every mounted drive it keeps
// the uploads its daemon runs or failed (from the upload service), the paths the sync engine skipped and
// uploaded lately (through the log fetcher) and the engine's latest batch status; from them it derives
// the sync-status summary handed to the notifier and the counts of skipped, uploading and unsynced
// files. Each skipped file has a stored status (new, viewed, retry requested, migrated, opened) that
// survives restarts in "SyncStatus.plist". It also retries failed uploads: every two minutes for lost
// connections and active database files, at once when the network returns or a cloud configuration
// raises the maximum file size, and for the files the user picks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/DataStorage/DKDataStorage.h"
#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/Models/Account.h"
#include "Components/AnalyticsEvents/AnalyticsEvents.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/SyncStatusService/DKDesktopSyncLogFetcher.h"
#include "Services/SyncStatusService/SyncStatusNotifier.h"
#include "Services/UploadService/DKFileTransferProgress.h"
#include "Services/UploadService/DKUploadResult.h"
#include "Platform/Dispatch/Mutex.h"

class DKDesktopSyncManager;
class DKUploadService;
class Logger;

// Owner: the application (std::shared_ptr; the bus, the timer and the monitor hold it weakly).
// Thread-safe: all methods. Each table has its own lock; locks nest only in this order: the upload- or
// sync-failures lock, then the accounts, configurations or statuses lock (these three nest nothing).
// Nothing is called out (IPC, the engine, the bus, the notifier) while a lock is held.
class DKSyncStatusService final : public OVEventListener,
                                  public SkippedFilesManager,
                                  public std::enable_shared_from_this<DKSyncStatusService> {
public:
    // A file's skipped status; a path without an entry counts as new.
    enum SkippedStatus : int64_t { kNew = 0, kViewed = 1, kRetryRequested = 2, kMigrated = 3, kOpened = 4 };
    static constexpr const char* kStoreFileName = "SyncStatus.plist";
    static constexpr auto kRetryInterval = std::chrono::seconds(120);
    static constexpr auto kStatusThrottle = std::chrono::duration<double>(0.5);
    static constexpr int64_t kRecentLimit = 20;
    static constexpr int64_t kSkippedLimit = 1000;
    static constexpr int64_t kNoConnectionReason = 9;
    static constexpr int64_t kFileTooLargeReason = 3;
    static constexpr int64_t kActiveDatabaseReason = 18;

    struct Collaborators {
        std::shared_ptr<OrvaneDriveServer> server;  // publishes "upload_retryUpload"; none: nothing is sent
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;  // "trigger_sync"; none: no engine retries
        std::shared_ptr<DKDesktopSyncLogFetcher> desktopSyncLogFetcher;  // none: no engine lists
        std::shared_ptr<DKDataStorage> dataStorage;  // none: the statuses live in memory only
        std::shared_ptr<DKUploadService> uploadService;  // the daemons' uploads, asked in-process
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<SyncStatusNotifier> syncStatusNotifier;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        DispatchQueuePtr timerQueue;  // where the periodic retry runs; none: the main queue
        std::chrono::milliseconds retryInterval = kRetryInterval;
        std::shared_ptr<Logger> logger;
        // Hands one skipped file's analytics event to the analytics facade; none: nothing is reported.
        std::function<void(std::shared_ptr<FileSkippedAnalyticsEvent>)> fireFileSkippedEvent;
    };

    // One skipped file the user picked (the skipped-files window, the co-editing window, the tool).
    struct SkippedFileSelection {
        std::string driveId;
        std::string path;
        bool isOnline = true;  // a daemon's upload; else a skip of the sync engine
    };

    using Statuses = std::map<std::string, int64_t>;
    using Results = std::vector<DKUploadResult>;

    // Registers on the bus (with the status event's throttle), observes the monitor and starts the
    // periodic retry, whose first firing comes one interval after the start.
    static std::shared_ptr<DKSyncStatusService> create(Collaborators collaborators);

    Status start() { return {}; }
    // The sync-engine manager the service asks (none: no engine).
    const std::shared_ptr<DKDesktopSyncManager>& desktopSyncManager() const { return m_collaborators.desktopSyncManager; }
    // The daemon's upload failures of a drive: the counted ones while it is connected, else those the
    // upload service holds from the drive's daemon (a report can come before the drive counts as mounted).
    Results reportedUploadFailuresForDriveId(const std::string& driveId);
    bool stop() { return false; }
    int status() const { return 0; }

    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    // ---- Queries (any thread) ----
    // The drive's failures that count as skipped files (reason not 9, status new, viewed or opened).
    Results uploadFailuresForDriveId(const std::string& driveId);
    Results syncFailuresForDriveId(const std::string& driveId);
    Results syncRecentlyUploadedForDriveId(const std::string& driveId) const;
    Results recentlyUploadedForDriveId(const std::string& driveId) const;
    Statuses skippedStatusesForDrive(const std::string& driveId);
    int64_t numberOfSkippedFiles();
    int64_t numberOfNewSkippedFiles();
    int64_t numberOfUploadingFiles() const;
    int64_t remainingBytesToUpload() const;
    SyncError currentSyncError() const;
    bool isSyncInProgress() const;
    OVSyncStatusInfo currentStatusInfo();
    int64_t numberOfSkippedFiles(const std::string& driveId);
    int64_t numberOfUploadingFiles(const std::string& driveId) const;
    int64_t numberOfUnsyncedFiles(const std::string& driveId);
    static bool shouldUploadFailureCountAsSkip(const DKUploadResult& failure, int64_t state);
    static std::string skippedStatusesStorageKeyForDrive(const std::string& driveId) { return "DKSkippedStatusesKey-" + driveId; }

    // ---- Updates: each replaces one drive's entry, then updateSyncStatus() ----
    void updateUploadFailures(Results failures, const std::string& driveId, bool includingStatuses);
    void updateSyncFailures(Results failures, const std::string& driveId, bool includingStatuses);
    void updateScheduledUploads(std::vector<DKFileTransferProgress> uploads, const std::string& driveId);
    void updateSyncRecentlyUploaded(Results uploaded, const std::string& driveId);
    void updateSyncOperationStatus(std::optional<DKOfflineServiceSyncOperationStatus> status, const std::string& driveId);
    // Replaces the drive's statuses and saves them; no status update.
    void updateSkippedStatuses(Statuses statuses, const std::string& driveId);
    void updateSyncStatus();

    // ---- Fetches ----
    void fetchUploadFailuresForDriveId(const std::string& driveId);
    void fetchScheduledUploadsForDriveId(const std::string& driveId);
    void fetchSyncRecentUploadsForDriveId(const std::string& driveId);
    void fetchSyncFailuresForDriveId(const std::string& driveId);

    // ---- Skipped-files manager ----
    void markOpenedWithSkipped(const std::vector<SkippedFileSelection>& entries);
    void markViewedWithSkipped(const std::vector<SkippedFileSelection>& entries);
    // The same for the skipped-files window's entries.
    void markOpened(const std::vector<SkippedFilesEntry>& entries) override;
    void markViewed(const std::vector<SkippedFilesEntry>& entries) override;
    void retryUploads(const std::vector<SkippedFilesEntry>& entries) override;
    static std::vector<SkippedFileSelection> selectionsOf(const std::vector<SkippedFilesEntry>& entries);
    // The entries were moved to the desktop or handed to the engine, which took them: never again.
    void markMigratedWithSkipped(const std::vector<SkippedFileSelection>& entries);
    void retryUploadsWithSkipped(const std::vector<SkippedFileSelection>& entries);

    // ---- Retries ----
    void retryFailedUploads();
    void retryUploadsFailedDueToConnectionIssues();
    void retryUploadsFailedDueToActiveDatabaseFileIssue();
    void retryUploadsFailedDueToReason(int64_t reason, const std::string& domain, int64_t userID);
    void retryUploadsFailedWithBlock(const std::function<bool(const DKUploadResult&, const std::string&)>& predicate);
    // The network's new state (the monitor's observation).
    void connectionChanged(bool hasInternetConnection);

    // One analytics event per failure ("online" for the daemons', "offline" for the engine's), also for
    // failures reported before.
    void fireSkippedFileEvents(const Results& failures, const std::string& driveId);

    // Reconciles the drive's statuses of a new failure set against the previous one and stores them.
    void updateStatusesOfUploadFailures(const Results& failures, const std::optional<Results>& oldFailures,
                                        const std::string& driveId);

private:
    // One read of the engine's log for a drive, its results applied to this service while it lives.
    using EngineLogFetch = void (DKDesktopSyncLogFetcher::*)(const std::string&, int64_t, DKDesktopSyncLogFetcher::Completion);
    using EngineLogResults = std::function<void(DKSyncStatusService&, std::vector<DKUploadResult>, const std::string&)>;
    // Marks the failures of those drives the predicate picks as retried and asks for their uploads again.
    void retryFailuresOfDrives(const std::vector<std::string>& driveIds,
                               const std::function<bool(const DKUploadResult&, const std::string&)>& predicate);
    void fetchFromEngineLog(const std::string& driveId, EngineLogFetch fetch, int64_t limit, const char* failureMessage,
                            EngineLogResults apply);
    explicit DKSyncStatusService(Collaborators collaborators);
    void setUp();
    void scheduleRetryTimer();
    std::shared_ptr<Logger> logger() const;
    void updateFailuresLocked(RecursiveMutex& mutex, std::map<std::string, Results>& table, Results failures,
                              const std::string& driveId, bool includingStatuses) REQUIRES(mutex);
    Results countedFailuresLocked(RecursiveMutex& mutex, const std::map<std::string, Results>& table,
                                  const std::string& driveId) REQUIRES(mutex);
    std::vector<std::string> connectedDriveIds() const;
    bool isConnected(const std::string& driveId) const;
    void changeStatuses(const std::vector<SkippedFileSelection>& entries, const std::function<bool(int64_t&)>& change);
    void publishRetry(const std::string& driveId, const std::vector<std::string>& paths);
    bool passesDatabaseFileTest(const DKUploadResult& failure, const std::string& driveId) const;
    void cloudConfigurationUpdated(const std::string& domain, int64_t userID, const nlohmann::json& configuration);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    ConnectionObservationTokenPtr m_connectionObservationToken;  // set once in setUp()

    mutable RecursiveMutex m_accountsMutex;
    std::map<std::string, Account> m_connectedAccounts GUARDED_BY(m_accountsMutex);
    mutable RecursiveMutex m_uploadFailuresMutex;
    std::map<std::string, Results> m_uploadFailures GUARDED_BY(m_uploadFailuresMutex);
    mutable RecursiveMutex m_syncFailuresMutex;
    std::map<std::string, Results> m_syncFailures GUARDED_BY(m_syncFailuresMutex);
    mutable RecursiveMutex m_syncUploadedMutex;
    std::map<std::string, Results> m_syncUploaded GUARDED_BY(m_syncUploadedMutex);
    mutable RecursiveMutex m_scheduledMutex;
    std::map<std::string, std::vector<DKFileTransferProgress>> m_scheduledUploads GUARDED_BY(m_scheduledMutex);
    mutable RecursiveMutex m_operationStatusesMutex;
    std::map<std::string, DKOfflineServiceSyncOperationStatus> m_syncOperationStatuses GUARDED_BY(m_operationStatusesMutex);
    mutable RecursiveMutex m_statusesMutex;
    std::map<std::string, Statuses> m_syncResultStates GUARDED_BY(m_statusesMutex);
    mutable RecursiveMutex m_configurationsMutex;
    std::map<std::string, std::map<int64_t, nlohmann::json>> m_configurations GUARDED_BY(m_configurationsMutex);  // domain -> user id -> configuration
};

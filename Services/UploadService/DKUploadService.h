// The application's record of the uploads the file-system daemons perform on the mounted drives. Each
// daemon reports its drive's upload state: a full snapshot ("upload_didReceiveInitialProgress", asked for
// with "upload_fetchInitialState" once the drive has mounted) and changes ("upload_didReceiveProgress").
// From them the service keeps per drive the recent uploads (at most 20 added by changes), the failures and
// skips with their reason codes (at most 1000 added by changes) and the scheduled transfers; it publishes
// "upload_status", "upload_skipped_files" and "upload_skipped_files_removed" for the Finder extension,
// and tells the daemons which files were taken over elsewhere ("upload_migratedFiles", kept in
// "RecentlyUploaded.plist") and which to try again ("upload_retryUpload").
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/DataStorage/DKDataStorage.h"
#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Services/UploadService/DKFileTransferProgress.h"
#include "Services/UploadService/DKUploadResult.h"
#include "Services/UploadService/UploadEntry.h"
#include "Platform/Dispatch/Mutex.h"

// The handle of one observer of the upload service's rows: the observer stays registered as long as the
// token lives; its release calls the block it was built with, once. Thread-safe.
class UploadsProviderObservationToken {
public:
    explicit UploadsProviderObservationToken(std::function<void()> block) : m_block(std::move(block)) {}
    UploadsProviderObservationToken(const UploadsProviderObservationToken&) = delete;
    UploadsProviderObservationToken& operator=(const UploadsProviderObservationToken&) = delete;
    ~UploadsProviderObservationToken()
    {
        if (m_block)
            m_block();
    }

private:
    const std::function<void()> m_block;
};

// Owner: the application (also held by the calls dispatcher for kPrefix). Thread-safe: each map has its
// own lock, taken only to read or replace one drive's entry (lists are replaced whole, so a reader gets
// the previous or the next list); m_migratedMutex also covers the store's read-change-save. Lock order:
// failures, then migrated files. Nothing is called out (publishing, events) under a lock.
class DKUploadService final : public OrvaneDriveServerDelegate,
                              public OVEventListener,
                              public std::enable_shared_from_this<DKUploadService> {
public:
    static constexpr const char* kPrefix = "upload";
    static constexpr const char* kStoreFileName = "RecentlyUploaded.plist";
    static constexpr size_t kRecentLimit = 20;
    static constexpr size_t kFailureLimit = 1000;
    static constexpr const char* kScheduledUploadsKey = "uploads-scheduled";
    // The classes the store "RecentlyUploaded.plist" holds: earlier versions' transfer progress
    // ("DKUploadProgress"), read as DKFileTransferProgress.
    static KeyedArchiveClasses storageClasses();

    struct Collaborators {
        std::shared_ptr<OrvaneDriveServer> server;  // none: nothing is published
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;  // none: no events are followed
        std::shared_ptr<DKDataStorage> dataStorage;  // none: the migrated files live in memory only
    };

    // Registers the progress-report handler and listens for mounted and removed drives and for folders
    // made available offline.
    static std::shared_ptr<DKUploadService> create(Collaborators collaborators);

    Status start();
    Status stop();
    int status() const { return 0; }

    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    // The daemons' reports (the progress-report handler's work).
    void handleInitialProgress(const nlohmann::json& params);
    void handleProgress(const nlohmann::json& params);

    std::vector<DKUploadResult> recentlyUploadedForDriveId(const std::string& driveId) const;
    std::vector<DKUploadResult> uploadFailuresForDriveId(const std::string& driveId) const;
    std::vector<DKFileTransferProgress> scheduledUploadsForDriveId(const std::string& driveId) const;

    // The drive's scheduled uploads as rows: a started transfer with its progress, a waiting one pending.
    std::vector<std::shared_ptr<const UploadEntry>> scheduledUploadsWithDriveId(const std::string& driveId) const;
    using UploadsObserver = std::function<void(const std::vector<std::shared_ptr<const UploadEntry>>&)>;
    // The observer hears every drive's rows after each of its daemon's reports (failures, then scheduled
    // uploads, then recent uploads), on the reporting thread, for as long as the token lives.
    std::shared_ptr<UploadsProviderObservationToken> observe(UploadsObserver observer);
    // Calls every observer with the drive's rows.
    void notifyWithDriveId(const std::string& driveId);

    std::vector<std::string> migratedFilesForDriveId(const std::string& driveId);
    void addMigratedFiles(const std::vector<std::string>& paths, const std::string& driveId);
    void removeMigratedFiles(const std::vector<std::string>& paths, const std::string& driveId);
    void sendMigratedFilesDriveId(const std::string& driveId);
    // A folder of the drive was made available offline: the sync engine takes over its files, so the
    // failed uploads at or below it (whole components, any letter case) become migrated files and the
    // daemon is told; the failures stay listed until the daemon reports them removed.
    void updateSkipsWithSubscribedPath(const std::string& path, const std::string& driveId);
    // Asks the drive's daemon to try the uploads of the paths again ("upload_retryUpload").
    void retryUploads(const std::vector<std::string>& paths, const std::string& driveId);
    static std::string migratedFilesStorageKey(const std::string& driveId) { return "DKMigratedFiles-" + driveId; }

private:
    explicit DKUploadService(Collaborators collaborators);
    void publish(const std::string& name, const nlohmann::json& params);
    void updateMigratedFilesLocked(std::vector<std::string> paths, const std::string& driveId) REQUIRES(m_migratedMutex);
    std::vector<std::string>& migratedLocked(const std::string& driveId) REQUIRES(m_migratedMutex);
    void notifyFinderSyncOfSkips(const std::string& driveId);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    DKNamedEventsSyncHandlersDispatcher m_remoteCalls;
    mutable Mutex m_recentMutex;
    std::map<std::string, std::vector<DKUploadResult>> m_recentlyUploaded GUARDED_BY(m_recentMutex);
    mutable Mutex m_failureMutex;
    std::map<std::string, std::vector<DKUploadResult>> m_uploadFailures GUARDED_BY(m_failureMutex);
    mutable Mutex m_scheduledMutex;
    std::map<std::string, std::vector<DKFileTransferProgress>> m_scheduledUploads GUARDED_BY(m_scheduledMutex);
    Mutex m_observersMutex;
    std::map<std::string, UploadsObserver> m_observers GUARDED_BY(m_observersMutex);  // by a UUID string
    Mutex m_migratedMutex;
    std::map<std::string, std::vector<std::string>> m_migratedFiles GUARDED_BY(m_migratedMutex);
};

// The in-process events the offline service fires on the event bus: a drive's offline state changed, a
// path was subscribed, the sync engine ignored paths, a drive's connected folders changed, and the summary
// of one sync batch. Plain immutable objects, shared as std::shared_ptr<const OVEvent>.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVEvent.h"
#include "Common/Models/ConnectedFolder.h"

// After every merge of a drive's subscribed paths and every sync-path status update.
class DKOfflineServiceUpdateSubscriptionStatusEvent : public OVEvent {
public:
    explicit DKOfflineServiceUpdateSubscriptionStatusEvent(std::string driveId) : driveId(std::move(driveId)) {}
    const std::string driveId;
};

// For every path marked as a requested subscription (the skipped files below it are migrated).
class DKOfflineServiceSubscribtionAddedEvent : public OVEvent {
public:
    DKOfflineServiceSubscribtionAddedEvent(std::string driveId, std::string path)
        : driveId(std::move(driveId)), path(std::move(path))
    {
    }
    const std::string driveId;
    const std::string path;
};

// The engine's "paths_ignored", its params passed on unchanged.
class DKOfflineServicePathsIgnoredEvent : public OVEvent {
public:
    DKOfflineServicePathsIgnoredEvent(std::string driveId, nlohmann::json paths)
        : driveId(std::move(driveId)), paths(std::move(paths))
    {
    }
    const std::string driveId;
    const nlohmann::json paths;
};

// The folder commands the command line left pending for a drive, fired when the drive is available again;
// the offline service, once started, carries each out (connect and disconnect as command-line actions).
class DKFolderSyncRequestedEvent : public OVEvent {
public:
    DKFolderSyncRequestedEvent(std::string driveId, std::string cloudPath)
        : driveId(std::move(driveId)), cloudPath(std::move(cloudPath))
    {
    }
    const std::string driveId;
    const std::string cloudPath;
};

class DKFolderUnsyncRequestedEvent : public OVEvent {
public:
    DKFolderUnsyncRequestedEvent(std::string driveId, std::string cloudPath)
        : driveId(std::move(driveId)), cloudPath(std::move(cloudPath))
    {
    }
    const std::string driveId;
    const std::string cloudPath;
};

// Every subscription of the drive ends.
class DKFolderUnsyncAllRequestedEvent : public OVEvent {
public:
    explicit DKFolderUnsyncAllRequestedEvent(std::string driveId) : driveId(std::move(driveId)) {}
    const std::string driveId;
};

class DKIncludePathRequestedEvent : public OVEvent {
public:
    DKIncludePathRequestedEvent(std::string driveId, std::string cloudPath)
        : driveId(std::move(driveId)), cloudPath(std::move(cloudPath))
    {
    }
    const std::string driveId;
    const std::string cloudPath;
};

class DKExcludePathRequestedEvent : public OVEvent {
public:
    DKExcludePathRequestedEvent(std::string driveId, std::string cloudPath)
        : driveId(std::move(driveId)), cloudPath(std::move(cloudPath))
    {
    }
    const std::string driveId;
    const std::string cloudPath;
};

class DKFolderConnectionRequestedEvent : public OVEvent {
public:
    DKFolderConnectionRequestedEvent(std::string driveId, std::string localPath, std::string cloudPath)
        : driveId(std::move(driveId)), localPath(std::move(localPath)), cloudPath(std::move(cloudPath))
    {
    }
    const std::string driveId;
    const std::string localPath;
    const std::string cloudPath;
};

// The cloud folder stays.
class DKFolderDisconnectionRequestedEvent : public OVEvent {
public:
    DKFolderDisconnectionRequestedEvent(std::string driveId, std::string localPath)
        : driveId(std::move(driveId)), localPath(std::move(localPath))
    {
    }
    const std::string driveId;
    const std::string localPath;
};

// A drive's connected folders were added or removed: the drive's whole new list.
class DKOfflineServiceConnectedFoldersAmountChangedEvent : public OVEvent {
public:
    DKOfflineServiceConnectedFoldersAmountChangedEvent(std::vector<ConnectedFolder> connectedFolders, std::string driveId)
        : driveId(std::move(driveId)), connectedFolders(std::move(connectedFolders))
    {
    }
    const std::string driveId;
    const std::vector<ConnectedFolder> connectedFolders;
};

// One transfer of a sync batch, as the recent-files and sync-status views show it.
struct OfflineTransferProgress {
    std::string path;
    std::int64_t bytesTransfered = 0;
    std::int64_t bytesToTransfer = 0;
    std::chrono::system_clock::time_point timestamp;
    std::int64_t locationId = 0;
    int direction = 0;  // 1 upload, 0 download
    bool started = false;
};

// The files of "path_status_update": those still to go and those done.
class DKOfflineServicePendingUploadsEvent : public OVEvent {
public:
    DKOfflineServicePendingUploadsEvent(std::string driveId, std::vector<OfflineTransferProgress> pendingUploads,
                                        std::vector<OfflineTransferProgress> finishedUploads)
        : driveId(std::move(driveId)), pendingUploads(std::move(pendingUploads)), finishedUploads(std::move(finishedUploads))
    {
    }
    const std::string driveId;
    const std::vector<OfflineTransferProgress> pendingUploads;
    const std::vector<OfflineTransferProgress> finishedUploads;
};

// The failure of a sync batch: 0 none, 1 files limit, 2 insufficient space, 3 low disk space, 4 invalid
// SSL certificate, 5 missing snapshot.
enum class SyncError : int {
    none = 0,
    filesLimit = 1,
    insufficientSpace = 2,
    lowDiskSpace = 3,
    invalidCertificate = 4,
    missingSnapshot = 5,
};

// The application's summary of one report on one sync batch. Value.
struct DKOfflineServiceSyncOperationStatus {
    std::string driveId;
    std::int64_t batchId = 0;
    std::int64_t remainingUploads = 0;
    std::int64_t remainingDownloads = 0;
    std::int64_t remainingBytes = 0;
    std::vector<OfflineTransferProgress> transfersInProgress;  // uploads first, then downloads
    bool isFinished = false;
    SyncError error = SyncError::none;
};

class DKOfflineServiceSyncOperationStatusEvent : public OVEvent {
public:
    explicit DKOfflineServiceSyncOperationStatusEvent(DKOfflineServiceSyncOperationStatus status)
        : status(std::move(status))
    {
    }
    const DKOfflineServiceSyncOperationStatus status;
};

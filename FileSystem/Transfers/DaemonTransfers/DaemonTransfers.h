// The daemon's transfer engines for one mounted drive, assembled in one place: the locking gateway (with
// the lock-token middleware on the backend dispatcher and the lock-status forwarding), the upload manager
// and the upload gateway with its repositories in the daemon's upload database, its data providers,
// finished handler, presenter and progress reporting. The cloud file system sees them only through
// OrvaneFuseUploading and OrvaneFuseLocking.
//
// Order of use (the mount code): build() after the metadata database and the file-system manager exist
// and before the volume is mounted (what an earlier run left is read then, before the mount serves);
// startUploading() once the volume is mounted and its status posted; shutdown() after the volume is gone,
// before the objects given here are destroyed.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/FileSystemItem.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseTransfers.h"
#include "Platform/Error.h"
#include "Upload/UploadGateway.h"

namespace locking {
class FileLockingMetricsAggregator;
}
class BackendDispatcher;
class DaemonConnectionMonitor;
class DKUploadDataProvider;
class Logger;
class MetadataStorage;
class OrvaneDriveClient;
class OrvaneFSManager;
class InMemoryDownloadedFilesDataProvider;
class OVListenersDispatcher;
class OrvaneDriveDb;
class OVLockingGateway;
class OrvaneUserInfo;

struct DaemonTransfersConfiguration {
    std::string driveName;
    std::string driveUUID;
    std::string userId;                          // the account's user name (lock owner)
    std::filesystem::path cacheFolder;           // the drive's cache folder (mirrors cloud paths)
    std::filesystem::path uploadCacheFolder;     // the upload engine's folder of versions and chunks
    std::filesystem::path uploadDatabaseFolder;  // where the daemon's upload database lives
    std::filesystem::path logsFolder;            // "upload_errors.log", "upload_events.log"...
    // Every object below must outlive the transfers (until shutdown() returned).
    std::shared_ptr<BackendDispatcher> backendDispatcher;  // the middleware of the lock token is added
    std::shared_ptr<DaemonConnectionMonitor> connectionMonitor;
    MetadataStorage* metadataDb = nullptr;
    InMemoryDownloadedFilesDataProvider* downloadedFiles = nullptr;
    OrvaneFSManager* fileSystemManager = nullptr;
    std::shared_ptr<OrvaneDriveClient> client;                 // the IPC client to the application; may be null
    std::shared_ptr<OVListenersDispatcher> listenersDispatcher;  // may be null
    std::shared_ptr<Logger> logger;                            // may be null
    // An upload finished: the local copy of `cloudPath` is now the cloud version `entryId`
    // (OrvaneFuse::uploadFinished). Called on the engine's queues.
    std::function<void(const std::string& cloudPath, const std::string& entryId)> uploadFinished;
    // The stored items of a folder changed outside its listing (the end of an upload removed a row):
    // the listing provider forgets what it remembers of the folder (DKListingDataProvider::clearCacheForPath).
    // Called on the engine's queues; may be empty.
    std::function<void(const std::string& folderPath)> storedFolderChanged;

    // Optional, all of them.
    // The account (locking setting, cloud configuration with the chunk sizes, user name); null: the
    // process's current user.
    std::shared_ptr<OrvaneUserInfo> userInfo;
    // The legacy upload queue of an earlier daemon and the upload folder of the older layout.
    std::shared_ptr<OrvaneDriveDb> legacyDatabase;
    std::optional<std::filesystem::path> deprecatedUploadCacheFolder;
    // How the user is told about failed uploads: a user notification and an alert (empty: logged only).
    std::function<void(const std::string& title, const std::string& body)> presentNotification;
    std::function<void(const std::string& messageText, const std::string& informativeText)> presentAlert;
    // Where copies written by opens that never ended are kept (the drive's folder is made below it);
    // empty: the desktop's "Orvane Cancelled Uploads".
    std::filesystem::path cancelledUploadsFolder;
    // Whether an application that takes locks holds the file open (a finished upload locks it again).
    std::function<bool(const std::string& path)> isFileOpenedByLockingProcess;
    // The names of the applications that hold the file open, sent with lock requests.
    std::function<std::vector<std::string>(const std::string& path)> lockingProcesses;
    // The engine's timing; a presentation queue of none means a serial queue of the transfers' own.
    upload::UploadGatewayOptions uploadOptions;
    // How long the locking engine gathers lock and unlock requests of a path before it sends them.
    std::chrono::milliseconds lockingDebounceTime{5000};
    // Given the locking gateway once it is made, to put its lock token on the dispatcher's requests (the
    // networking bridge does); none: the transfers add the lock-token middleware themselves.
    std::function<void(const std::shared_ptr<OVLockingGateway>& gateway)> lockingGatewayCreated;
    std::shared_ptr<locking::FileLockingMetricsAggregator> lockingMetricsAggregator;  // the profiler, when on
    // The files the cloud lists in a folder now (path, entry and group id, size, modification date, when
    // the service made the version), asked by the
    // start for the folders of the uploads an earlier run left, whose answers may have been lost with its
    // end; nothing is stored. None when the cloud cannot be asked. Empty: the start asks nothing.
    std::function<std::optional<std::vector<FileSystemItem>>(const std::string& folder)> cloudFilesInFolder;
};

// Owner: the daemon's mount components. Thread-safe: all methods.
class DaemonTransfers {
public:
    // Fails when the upload database cannot be opened or migrated; nothing is left running then.
    static Expected<std::unique_ptr<DaemonTransfers>> build(DaemonTransfersConfiguration configuration);
    // The files of the cloud listing's body of `folder` (its "files"), read by the listing provider's own
    // parser (DKListingDataProvider::parsedListing): path (composed), entry and group id, size,
    // modification date and creation date ("uploaded"). For cloudFilesInFolder.
    static std::vector<FileSystemItem> cloudFilesOfListing(const nlohmann::json& body, const std::string& folder);
    virtual ~DaemonTransfers() = default;

    // What the cloud file system is given (never null).
    virtual std::shared_ptr<OrvaneFuseUploading> uploading() = 0;
    virtual std::shared_ptr<OrvaneFuseLocking> locking() = 0;
    // The record of uploads in progress (may be null while the upload engine is not built).
    virtual std::shared_ptr<DKUploadDataProvider> uploadDataProvider() = 0;

    // Uploads left by an earlier run resume and new ones start. Copies written by opens an earlier run
    // never saw released are moved to the cancelled uploads instead, and the user is told. Returns at
    // once: the cloud is asked about the folders of what the earlier run left on a queue of the
    // transfers' own, under one deadline (one request's time-out in all), and the resume follows its
    // answers there. `started` (may be empty) runs on that queue once the start is over (also when
    // shutdown() came first, then nothing was resumed), or at once when there is nothing to start.
    // Only the first call starts anything.
    virtual void startUploading(std::function<void()> started = nullptr) = 0;
    // Whether the start's resume ran: the engine then knows every upload to be made.
    virtual bool hasStartedUploading() { return false; }
    // The cloud paths of the uploads that the engine's stores record (prepared uploads, files under way,
    // files handed over or noted as written in the hand-off journal), read without starting the engine;
    // none when the stores cannot be read.
    virtual std::optional<std::vector<std::string>> recordedUploads() { return std::nullopt; }
    // Stops the engines: running requests are cancelled (kept to be resumed at the next start), locks are
    // released, the database is closed. Idempotent.
    virtual void shutdown() = 0;

    // The application's upload notifications ("upload_retryUpload", "upload_fetchInitialState",
    // "upload_migratedFiles"): the mount code registers this for each of uploadNotificationNames(). Acts
    // only on those whose "driveId" is this drive's UUID.
    static std::vector<std::string> uploadNotificationNames();
    virtual void handleUploadNotification(const std::string& name, const nlohmann::json& params) { (void)name, (void)params; }
    // The engine's gateway while built (tests, the delete manager's commander); null otherwise.
    virtual upload::UploadGateway* uploadGateway() { return nullptr; }
    // The daemon's locking gateway while built (the move validators, tests); null otherwise.
    virtual std::shared_ptr<OVLockingGateway> lockingGateway() { return nullptr; }
};

// The small adapters the daemon's transfers put between the engines and the daemon: the system file
// manager and the account's cloud configuration for the upload engine, the locking engine's logger, and
// the two interfaces the cloud file system sees (uploads handed over by path, locks of open files).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseTransfers.h"
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "Locking/FileLockingLogger.h"
#include "Upload/UploadGateway.h"

class UploadHandOffJournal;

// The upload engine's file operations over the local file system. Stateless: thread-safe.
class DaemonUploadFileManager final : public upload::OVUploadFileManagerProtocol {
public:
    bool fileExists(const std::string& path) override;
    Status createDirectory(const std::string& path) override;
    Status removeItem(const std::string& path) override;
    Expected<upload::FileItemAttributes> attributesOfItem(const std::string& path) override;
    Status copyItem(const std::string& source, const std::string& destination) override;
    Status setAttributes(const upload::FileItemAttributes& attributes, const std::string& path) override;
};

// The account's cloud configuration, read afresh at every use (empty object when none).
class DaemonCloudConfigurationProvider final : public upload::OVCloudConfigurationProvider {
public:
    explicit DaemonCloudConfigurationProvider(std::shared_ptr<OrvaneUserInfo> userInfo) : m_userInfo(std::move(userInfo)) {}
    nlohmann::json cloudConfiguration() override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OrvaneUserInfo> m_userInfo;
};

// What the cloud file system's uploads reach: the engine's commander, the upload data provider and the
// hand-off journal (written files whose open is not released yet). Thread-safe: the commander, the
// provider and the journal are. The gateway must outlive the adapter's use; after stop() every call does
// nothing.
// The removed uploads' outcome (waitForRemovedUploadsAtOrBelowPath) is the uploader's, given as
// `removedUploads`; without it none is known.
//
// A hand-over returns once the file is noted in the journal (durable: a daemon killed after it hands the
// file over at its next start); placing the file and the engine's command run on the adapter's serial
// queue, off the file system's request thread. The commands that follow (cancel, move, pause, resume)
// take the same queue, so that the engine sees them in the order they were given. The notes begun ahead
// of a created file's first write are kept on a second serial queue, which holds only the journal; a
// rename keeps the ones begun before it first. Make it with std::make_shared (its queued work holds it
// weakly).
class DaemonFuseUploading final : public OrvaneFuseUploading,
                                  public std::enable_shared_from_this<DaemonFuseUploading> {
public:
    // What the uploader knows of removed new files' uploads (UploadManager::waitForRemovedUploads: the
    // wait, none for a look that never waits).
    using RemovedUploads = std::function<bool(const std::string& folder, std::optional<std::chrono::duration<double>> within)>;

    DaemonFuseUploading(upload::UploadGateway& gateway, std::shared_ptr<DKUploadDataProvider> dataProvider,
                        std::filesystem::path cacheFolder, std::shared_ptr<Logger> logger,
                        std::shared_ptr<UploadHandOffJournal> handOffs = nullptr, RemovedUploads removedUploads = nullptr);

    void uploadFileAtPath(const std::string& path, const std::filesystem::path& localPath,
                          const std::optional<std::string>& replacedEntryId) override;
    Status keepWrittenFileAtPath(const std::string& path, const std::optional<std::string>& replacedEntryId) override;
    KeptNote beginKeepingWrittenFileAtPath(const std::string& path, const std::optional<std::string>& replacedEntryId) override;
    void forgetWrittenFileAtPath(const std::string& path) override;
    void forgetHandOffNotesAtPath(const std::string& path) override;
    void keepRemoval(const std::string& cloudPath) override;
    void forgetRemoval(const std::string& cloudPath) override;
    std::vector<std::string> removals() override;
    bool isUploadInProgressAtPath(const std::string& path) override;
    std::optional<DKListing> uploadsListingForPath(const std::string& folder, const std::string& userName) override;
    bool isUploadInProgressAtOrBelowPath(const std::string& path) override;
    void cancelUploadWithPath(const std::string& path) override;
    void removeUploadWithPath(const std::string& path) override;
    void hideUploadWithPath(const std::string& path) override;
    bool waitForRemovedUploadsAtOrBelowPath(const std::string& folder, std::chrono::duration<double> within) override;
    bool hasRemovedUploadsAtOrBelowPath(const std::string& folder) override;
    void moveUpload(const std::string& source, const std::string& destination, FileSystemItemType type) override;
    void noteLocalRename(const std::string& source, const std::string& destination) override;
    void beginCloudMove(const std::string& source) override;
    void cloudMoveAbandoned(const std::string& source) override;
    void movedInTheCloud(const std::string& source, const std::string& destination, bool folder,
                         const std::function<void()>& moveRecords) override;
    void moveHandOffs(const std::string& source, const std::string& destination) override;
    void pauseUploads() override;
    void resumeUploads() override;

    // Every later call does nothing (the engine is being shut down).
    void stop();

private:
    // The commander while running, else null. Used with m_mutex held, so that stop() waits for the command.
    upload::UploadCommander* commander() REQUIRES(m_mutex);
    // Runs `work` on m_queue with the adapter's lock held, unless the adapter has gone or stopped.
    void enqueue(std::function<void(upload::UploadCommander&)> work);
    // removeUploadWithPath, or hideUploadWithPath when `hidden`.
    void removeUpload(const std::string& path, bool hidden);
    static std::string queuedKey(const std::string& path);

    // Set once in the constructor.
    upload::UploadGateway& m_gateway;
    const std::shared_ptr<DKUploadDataProvider> m_dataProvider;
    const std::filesystem::path m_cacheFolder;
    const std::shared_ptr<Logger> m_logger;
    const std::shared_ptr<UploadHandOffJournal> m_handOffs;  // null: written files are not noted
    const RemovedUploads m_removedUploads;                    // null: none known
    // m_mutex is held during each command so that stop() waits for the running ones. A close's note does
    // not take it (it would wait behind a release's hand-over); it reads m_stopped alone.
    Mutex m_mutex;
    std::atomic<bool> m_stopped = false;  // written under m_mutex
    const DispatchQueuePtr m_queue;
    // Keeps the notes begun ahead of a file's first change, in the order they were begun.
    const DispatchQueuePtr m_notesQueue;
    // Hand-overs on m_queue the data provider has not heard the outcome of yet, by lowercased precomposed
    // path (they count as uploads in progress).
    Mutex m_queuedMutex;
    std::map<std::string, int> m_queued GUARDED_BY(m_queuedMutex);
};

// What the cloud file system's locks reach: the locking gateway and the account's locking setting.
// Thread-safe: all methods. After stop() nothing is locked or unlocked any more.
class DaemonFuseLocking final : public OrvaneFuseLocking {
public:
    DaemonFuseLocking(std::shared_ptr<OVLockingGateway> gateway, std::shared_ptr<OrvaneUserInfo> userInfo,
                      std::shared_ptr<Logger> logger);

    bool isLockingEnabledForPath(const std::string& path) override;
    bool isFileLockedByOtherUserWithPath(const std::string& path) override;
    void lockFileWithPath(const std::string& path) override;
    void unlockFileWithPath(const std::string& path) override;
    std::optional<OVFileLockOwner> remoteFileLockOwnerWithPath(const std::string& path) override;
    bool isFileCollaborationActiveWithPath(const std::string& path) override;
    std::optional<OrvaneFuseLockState> knownLockStateWithPath(const std::string& path) override;

    // Records a lock asked for elsewhere (a file locked again after its upload), to be released at stop.
    void track(const std::string& path);
    // Stops taking locks; answers the paths this client asked to lock and has not unlocked since.
    std::vector<std::string> stop();

private:
    std::shared_ptr<OVLockingGateway> gateway();

    // Set once in the constructor.
    const std::shared_ptr<OrvaneUserInfo> m_userInfo;
    const std::shared_ptr<Logger> m_logger;
    Mutex m_mutex;
    std::shared_ptr<OVLockingGateway> m_gateway GUARDED_BY(m_mutex);                // null once stopped
    std::map<std::string, std::string> m_lockedPaths GUARDED_BY(m_mutex);  // lower-cased path -> path
};

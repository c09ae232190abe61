// Brings the daemon's view of the drive up to date when the upload engine has finished with a file: the
// cloud file system learns the new version of the path (its open handles and local copy), the
// downloaded-files store and the metadata database record it, and a file that a locking application
// still holds open is locked again when the upload released its lock. A file removed meanwhile leaves
// the metadata database; a file moved meanwhile has been moved by the cloud file system already, but for
// one renamed on this computer only just after its upload was answered: its item is moved to the new name
// in the cloud and recorded there; and one the cloud moved just after the answer came, whose item is
// recorded where the move took it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Logger/Logger.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "Upload/UploadHostInterfaces.h"

// Called on the engine's "com.orvane.uploadFinishedObserverQueue". Holds no state of its own.
class DKUploadFinishedHandler final : public upload::ZDUploadFinishedHandler,
                                      public std::enable_shared_from_this<DKUploadFinishedHandler> {
public:
    struct Collaborators {
        MetadataStorage* metadataDb = nullptr;                  // may be null
        InMemoryDownloadedFilesDataProvider* downloadedFiles = nullptr;  // may be null
        std::shared_ptr<OVLockingGateway> lockingGateway;        // may be null: nothing is locked again
        std::string userName;                                    // the uploader of new items
        // The cloud file system: the local copy of the path is the cloud version of the entry id.
        std::function<void(const std::string& cloudPath, const std::string& entryId)> versionUploaded;
        std::function<bool(const std::string& path)> isLockingEnabledForPath;         // empty: never
        std::function<bool(const std::string& path)> isFileOpenedByLockingProcess;    // empty: never
        // Lock notifications of a lock taken again (the lock expired; another user holds the file).
        std::function<void(const std::string& path)> lockExpired;
        std::function<void(const std::string& path, const OVFileLockOwner& owner)> fileAlreadyLocked;
        // Told of every lock asked for again, so that the daemon releases it when it stops.
        std::function<void(const std::string& path)> lockRequested;
        // A folder's stored items changed outside its listing (a removed file left the metadata
        // database): its next listing asks the cloud in full, never answered from the storage alone.
        std::function<void(const std::string& folderPath)> storedFolderChanged;
        // Where the item an upload made under a path belongs (DKUploadDataProvider::landingOf): the new
        // name of a file renamed on this computer only after the upload's request was sent (the item is
        // moved there), or of a file (or folder) the cloud moved after the upload's answer came (the move
        // took the item there). Empty: the item is recorded where it was made.
        struct Landing {
            std::string path;
            bool inTheCloud = false;
        };
        std::function<std::optional<Landing>(const std::string& landedPath, const std::function<void()>& recordHere)> landingOf;
        // Moves the item just made under `source` to `destination` in the cloud (bounded); true once it
        // is there.
        std::function<bool(const std::string& source, const std::string& destination)> moveUploadedItem;
        std::shared_ptr<Logger> logger;  // may be null
    };

    explicit DKUploadFinishedHandler(Collaborators collaborators) : m_c(std::move(collaborators)) {}

    void handleSuccess(const std::string& cloudPath, const std::string& versionPath, const std::optional<std::string>& groupId,
                       const std::string& entryId, const std::optional<std::string>& conflictPath, std::int64_t fileSize,
                       upload::Date fileModificationDate) override;
    void handleMovedFile(const std::string& sourceCloudPath, const std::string& destinationCloudPath) override;
    void handleRemovedFile(const std::string& cloudPath) override;

private:
    // Records the uploaded version under `path`; answers the path the metadata database holds it under.
    std::string record(const std::string& path, const std::optional<std::string>& groupId, const std::string& entryId,
                       bool conflict, std::int64_t fileSize, double modified);
    void lockAgainIfNeeded(const std::string& path);

    // Set once in the constructor.
    const Collaborators m_c;
};

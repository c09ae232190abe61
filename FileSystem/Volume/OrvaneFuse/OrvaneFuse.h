// The cloud file system of one mounted drive: every operation on the drive's cloud tree, over the
// metadata database, the listing and attributes providers, the local cache folder (which mirrors cloud
// paths; files 0600, folders 0700), the file-system manager's cloud calls and reads, and the upload and
// locking engines behind small interfaces. Paths are cloud paths (start path in front, NFC).
//
// Contents are read from the cloud in the ranges asked for; a file opened for writing gets a complete
// local copy first, every write is positional on that copy, and the release hands a written file to
// upload. Renames are one rename(2) of the local copy after the cloud agreed. Creating, removing and
// moving cloud items first ask the user's rights in the folders (permission data provider); the modes the
// items show come from the POSIX permissions provider, and the kernel enforces them. A removed cloud item
// goes to the batched deletes when the daemon gives them: no request thread waits for a delete.
#pragma once

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/ReadPath/Cache/DKLocalCacheFolderManager.h"
#include "FileSystem/ReadPath/Cache/DKMetadataRefresher.h"
#include "FileSystem/ReadPath/Cache/FileHandleProvider.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"
#include "FileSystem/Metadata/DKPathDeleteContainerProtocol.h"
#include "FileSystem/Metadata/DKSubscribedPaths.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Volume/LockingWithinCall.h"
#include "FileSystem/Volume/OrvaneFuse/DKSampleAttributeFiles.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseTransfers.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseValidation.h"
#include "FileSystem/Metadata/Providers/DKAttributesDataProvider.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "FileSystem/Metadata/Providers/DKPermissionDataProvider.h"
#include "FileSystem/Transfers/DKOpenFileStrategyThumbnail.h"
#include "FileSystem/Transfers/OVFileLockRequester.h"
#include "FileSystem/Transfers/Locking/DKLockingAlertsManager.h"
#include "FileSystem/Volume/Applications/DKApplicationPolicies.h"
#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "FileSystem/Volume/VFS/DKPosixPermissionsProvider.h"
#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "Common/CloudPath/CloudPath.h"
#include "Common/Database/OrvaneDriveFile.h"
#include "FileSystem/Metadata/Providers/OVFileMetadata.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "Platform/FUSE/DKFuseDelegateProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods, called from the volume's request threads at once. m_mutex guards the sets of
// files to be created, of open writers and of hidden removed files only; no call goes out while it is held
// but those that give up or replace a local copy, which must not meet an open for writing (the version
// check's, the read cache's, a finished download's: the records of downloads and of opens, and the file
// work itself). The upload engine is never asked under it: it takes its own locks, and is asked between
// two holds of m_mutex (see removeUnusedCacheCopy). Lock order: a late version answer's
// LateVersionChecks::mutex, then m_mutex, then the records of downloads and of opens (each taken alone
// under it).
class OrvaneFuse : public DKFuseDelegateProtocol {
public:
    // Alerts the user sees; the daemon shows them through the application.
    enum class Alert {
        itemNameCannotContain,
        unableToCreate,
        lackOfPermissions,
        unableToMove,
        unableToRename,  // a move within one folder that the cloud refused
        // The user's rights in the folder (permission data provider) refuse removing an item, moving it
        // into or out of a folder, or renaming it in place.
        lackOfPermissionsToRemove,
        lackOfPermissionsToMove,
        lackOfPermissionsToRename,
        // A rename in place, or a move into another folder, to a name the service refuses; the path is
        // the source's.
        itemNameCannotContainToRename,
        itemNameCannotContainToMove,
        // A move between an offline (synchronized) folder and an online one; the path is the source's.
        // The second when the source is itself a folder excluded from its offline folder.
        offlineCannotMoveBetweenFolders,
        offlineExcludeCannotMoveBetweenFolders,
    };
    using AlertHandler = std::function<void(Alert alert, const std::string& path, const std::string& description)>;

    // Every reference must outlive the object; pointers may be null where said.
    struct Collaborators {
        DKListingDataProvider& listingDataProvider;
        DKAttributesDataProvider& attributesDataProvider;
        MetadataStorage& metadataDb;
        OrvaneFSManager& filesystemManager;
        InMemoryDownloadedFilesDataProvider& downloadedFilesDataProvider;
        std::filesystem::path cacheFolder;                         // the drive's cache folder
        std::string userName;                                      // the account's user name
        std::string cloudStartPath = "/";
        DKPathDeleteContainerProtocol* pathDeleteContainer = nullptr;    // optional
        // Optional: no checks without it. Creating asks the write right (2) in the parent folder, removing a
        // file the delete right (4) in its folder and removing a folder the delete right in the folder
        // itself; moves ask what the move validators say. Folders the cloud does not have are not asked.
        DKPermissionDataProvider* permissionDataProvider = nullptr;
        std::shared_ptr<OrvaneFuseUploading> uploading;            // null: uploads are never made
        std::shared_ptr<OrvaneFuseLocking> locking;                // null: nothing is locked
        std::shared_ptr<OrvaneFuseValidation> validation;          // null: the default rules
        AlertHandler alertHandler;                                 // optional
        // The cloud events stop following the folder and everything under it; optional.
        std::function<void(const std::string& path)> stopObservingAllPaths;
        // The modes of the items (the user's rights, locks, co-editing); optional: without it every folder
        // shows 0755 and every file 0644.
        std::shared_ptr<DKPosixPermissionsProvider> posixPermissionsProvider;
        // Hands a removed cloud item to the batched deletes: the call answers at once, the item is hidden
        // (path-delete container) and deleted in the cloud in the background, where a stalled service is
        // waited for and retried; an error (the removal's record for the next start refused) leaves the
        // item as it was, and the call answers it. Optional: without it the cloud deletes the item on the
        // calling thread.
        std::function<Status(const FileSystemItem& item)> scheduleDelete;
        // Where the local copies of unwanted items live (the drive's unwanted-items folder, which the
        // desktop-sync side serves them from too); empty: in the cache folder with the other items.
        std::filesystem::path unwantedFolder;
        // Which program makes a call (the FUSE request's process), and what the drive allows it: opens
        // refused, opens and reads that lock, the office programs' deletes. Optional: without them every
        // caller is unknown and gets the defaults (it may open, and locks what it opens).
        std::shared_ptr<DKApplicationProviderProtocol> applicationProvider;
        std::shared_ptr<DKApplicationPolicies> applicationPolicies;
        std::function<pid_t()> currentProcess;  // empty: the FUSE request's process
        // The register of opens (an open is added at open and removed at release, follows renames and
        // takes the version of a finished upload) and the time of each file's last open or release, which
        // the listing provider and the metadata refresher ask before they replace a file; optional.
        std::shared_ptr<FileHandleProvider> fileHandleProvider;
        std::shared_ptr<DKFileSynchronizationTimeProvider> fileSynchronizationTimeProvider;
        // Retries the refreshes it kept for a folder after each listing of the folder; optional.
        std::shared_ptr<DKMetadataRefresher> metadataRefresher;
        // Tells a program that wants to know (policies: the read-only warning) that the file it reads is
        // locked by another user or edited together in the cloud, once per open of a file that was closed
        // for a while; optional: nothing is shown.
        std::shared_ptr<DKLockingAlertsManager> lockingAlertsManager;
        // The strategies that serve some read-only opens themselves (thumbnail makers get the service's
        // rendition of a large image instead of the image); optional: every open goes the usual way.
        std::shared_ptr<DKOpenFileStrategyDispatcher> openFileStrategyDispatcher;
        // A listing by the file manager fetches the renditions of its large images ahead of the thumbnail
        // maker's opens (into the loader's disk cache); optional.
        std::shared_ptr<DKThumbnailsLoader> thumbnailsLoader;
        // Maps cloud paths to their local copies (the mount's one, shared with the listing's changes and
        // the metadata refresher; its folders replace `cacheFolder` and `unwantedFolder`). Optional:
        // without it the file system makes its own over those two folders with the validation's rule.
        std::shared_ptr<DKLocalCacheFolderManager> localCacheFolderManager;
        // Tells the user that a move (rename: in place) was refused because another user holds the lock of
        // the file at `path` or the file is edited together in the cloud; optional: refused without a word.
        std::function<void(const std::string& path, bool rename, const std::optional<OVFileLockOwner>& owner,
                           bool collaborationActive)>
            lockedMoveAlertHandler;
        // The sample files whose attributes answer for a file whose local copy cannot be asked (a cloud
        // file not downloaded yet); optional: such a file shows no attributes.
        std::shared_ptr<DKSampleAttributeFiles> sampleAttributeFiles = nullptr;
        // How long a name found nowhere is remembered for the same program's next look-ups of it and its
        // create (a stat and the exclusive open that follows come within microseconds).
        std::chrono::milliseconds missingNameLifetime{10};
        // The first open of a downloaded file that was closed for a while asks the cloud, through the
        // retrying file-metadata requesters it hands out, whether a newer version exists; a newer one is
        // stored and the local copy dropped, so that the open reads the new bytes. Optional: without it
        // the downloaded copy serves as long as the metadata store names its version.
        std::shared_ptr<const OVRequesterFactory> requesterFactory = nullptr;
        // Drops at once what the kernel caches of a cloud path (attributes and pages): an open that found a
        // newer version reads it in its own size. Optional: the kernel's pages of the file are dropped all
        // the same, its attributes after their time-out.
        std::function<void(const std::string& path)> dropKernelCache = nullptr;
        // The drive's offline folders and the folders excluded in them, as the application last sent
        // them: a move between an offline folder and an online one is refused (temporary files cross
        // freely). Optional: without it no folder is offline.
        std::shared_ptr<const DKSubscribedPaths> subscribedPaths = nullptr;
        // Refreshes what the file manager shows of a cloud folder once the delay has passed; optional.
        std::function<void(const std::string& folder, std::chrono::milliseconds delay)> refreshFolder = nullptr;
        // Sends the batched deletes at or below the folder now and waits for them (and for a run of them
        // under way) at most `within`, what is left of the call's one deadline for the service: a cloud
        // folder moves only after the removals of its items reached the cloud, which would otherwise be sent
        // under the old path and miss them. Removals elsewhere are not waited for. False when the folder's
        // were not all dealt with in time. Optional: the batches keep their own time.
        std::function<bool(const std::string& folder, std::chrono::duration<double> within)> sendScheduledDeletes = nullptr;
    };

    explicit OrvaneFuse(Collaborators collaborators);

    // The longest an open waits for the cloud to tell whether the file it opens has a newer version; a
    // later answer replaces the copy only while nothing writes it.
    static constexpr std::chrono::seconds kVersionCheckWait{5};

    // The read cache gives up the cache copy of the path for lack of space: `remove` (which removes the
    // copy and forgets its record, and tells whether the copy went) runs while no open can register on the
    // path, unless the copy is in use (see isCacheCopyInUse) or open. True when the copy went; an open that
    // comes meanwhile waits, and then fetches the file again.
    bool giveUpCacheCopy(const std::string& path, const std::function<bool()>& remove);
    // A finished download becomes the cache copy of the path: `replace` (which puts it in place, and tells
    // whether it did) runs while no open can register on the path, unless the copy is in use (see
    // isCacheCopyInUse). False when the copy is in use (`replace` did not run) or `replace` failed.
    bool replaceUnusedCacheCopy(const std::string& path, const std::function<bool()>& replace);
    // Tests: runs on the removing thread once the upload engine said no upload of the path runs, before
    // the removal of the path's local copy is decided under the lock.
    void setBeforeCopyRemovalDecided(std::function<void(const std::string& path)> hook);

    // Whether the local copy of the path must not be replaced by a finished download (it is open for
    // writing, being handed to upload, made locally, or written and not yet uploaded), at the moment it is
    // asked. The read path's cache-copy-in-use question; a removal decides through removeUnusedCacheCopy.
    bool isCacheCopyInUse(const std::string& path);
    // The same for any file at or below the path (a folder), or an open of such a file.
    bool isCacheCopyInUseAtOrBelow(const std::string& path);
    bool isUnwantedItem(const std::string& path) const;
    // A name of the unwanted-item rules that the cloud holds an item under (see isStoredCloudItem).
    bool isCloudItemUnderUnwantedName(const std::string& path) const;
    // The upload of the path finished with the cloud version `entryId`: the local copy is that version.
    void uploadFinished(const std::string& path, const std::string& entryId);
    // The local copy of a cloud path (folders and files mirror the cloud tree; unwanted items under the
    // unwanted-items folder when there is one).
    std::optional<std::filesystem::path> localCacheFolderPathFor(const std::string& path) const;

    // Whether the move is refused, with the error the kernel gets: the move validators of one factory
    // built for the call (invalid destination, name, rights, locks), each refusal with its alert, then
    // the offline folders' boundary (EPERM and its alert for a move across it, temporary files aside).
    std::optional<Error> blockMoveItemAtPath(const std::string& source, const std::string& destination) override;
    Status moveItemAtPath(const std::string& source, const std::string& destination, FuseMoveOptions options) override;
    Status removeDirectoryAtPath(const std::string& path) override;
    Status removeItemAtPath(const std::string& path) override;
    Status createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes) override;
    Expected<UserData> createFileAtPath(const std::string& path, const FuseSetAttributes& attributes, int flags) override;
    Status linkItemAtPath(const std::string& path, const std::string& otherPath) override;
    Status createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath) override;
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string& path) override;
    Expected<UserData> openFileAtPath(const std::string& path, int mode) override;
    void releaseFileAtPath(const std::string& path, const UserData& userData) override;
    Status flushFileAtPath(const std::string& path, const UserData& userData) override;
    Expected<std::size_t> readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                         std::size_t size, off_t offset) override;
    Expected<std::size_t> writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                          std::size_t size, off_t offset) override;
    // The folder's names; a listing answered from the storage while the network is unreachable keeps its
    // names and drops its error (the kernel takes one of them).
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) override;
    // The same names with the listing's error: the unreachable network's ("com.orvane.orvanedrivefs.error"
    // -1009) beside the stored names.
    std::vector<std::string> contentsAndErrorOfDirectoryAtPath(const std::string& path, std::optional<Error>& error) override;
    Status setAttributes(const FuseSetAttributes& attributes, const std::string& path, const UserData& userData) override;
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path, const UserData& userData) override;
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string& path) override;
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string& path) override;
    Expected<std::string> valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                   std::uint32_t position) override;
    Status setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                std::uint32_t position, FuseXattrOptions options) override;
    Status removeExtendedAttribute(const std::string& name, const std::string& path) override;

private:
    // The listing: its names, or the error of a failed listing; `answeredWith` gets the error that came
    // with the names (an unreachable network's).
    Expected<std::vector<std::string>> listedContentsOfDirectoryAtPath(const std::string& path,
                                                                       std::optional<Error>& answeredWith);
    // Shared steps.
    // The program behind the current request; none when unknown (gone, not ours to inspect).
    std::optional<DKApplicationInformation> callerInformation();
    // The process behind the current request (0 outside one).
    pid_t callerProcess() const;
    // The same for a request through an open: the program found at the open when its process asks.
    std::optional<DKApplicationInformation> callerInformationOf(const DKVFSUserData& record);
    bool isRejectedToLock(const std::optional<DKApplicationInformation>& caller);
    // The caller of a release: the program behind the request, or the program that opened the file when
    // the kernel names none (a release after the last close may come from no process).
    std::optional<DKApplicationInformation> releasingCaller(const DKVFSUserData& record);
    // The open changed the file and has not been released: a durable note (see keepWrittenFileAtPath)
    // tells a later start that this copy is not a finished file, unless the release hands it over first.
    // Fails when the note could not be kept.
    Status noteUnreleasedWrite(const std::string& path, DKVFSUserData& record);
    // Whether a created or written file is handed to upload at its release: the office programs' and
    // AutoCAD's own backup and save files are not, nor a spreadsheet whose copy did not change.
    bool shouldUploadReleasedFile(const std::string& path, const std::optional<DKApplicationInformation>& caller);
    // A read by a program that locks: when another user holds the file's lock or the file is edited
    // together, the locked-file alert (read-only warning programs) instead of a lock; else the open's lock.
    void lockOnRead(DKVFSUserData& record, const std::optional<DKApplicationInformation>& caller);
    // The file manager listed the folder: the renditions of its large images are fetched ahead.
    void prefetchThumbnails(const MetadataItemSet& items);
    // An open strategy that serves this read-only open, or none.
    std::shared_ptr<DKOpenFileStrategyProtocol> openStrategyFor(const std::string& path, int mode,
                                                                const std::optional<DKApplicationInformation>& caller);
    // Locks the file of an open (once per open, counted per path) when the caller locks, the file is in
    // the cloud, locking applies to it and no other user holds its lock.
    void lockForOpen(DKVFSUserData& record, const std::optional<DKApplicationInformation>& caller);
    // Asks the locking engine within a file-system call: the engine may wait for the service (a lock
    // status it does not know yet), and the kernel waits for the call, so the call waits for the answer no
    // longer than what is left of its time for the service. The question goes on in the background after
    // that; none when it did not answer in time (the call then asks the service nothing more, and the
    // calls about the file's folder queued behind it ask nothing either for a while), and none at once
    // while the folder is stalled so (askLockingWithinStorageCall, on m_lockQueries). Only for a state the
    // engine does not have (knownLockStateWithPath): the hop to m_lockQueries costs every call.
    template <typename Answer, typename Query>
    std::optional<Answer> askLockingWithinCall(const std::string& path, Query query);
    // The open gives its lock up; true when it was the last open of the path that held it.
    bool releaseLockOfOpen(const DKVFSUserData& record);
    std::optional<FileSystemItem> recentFileSystemItemForPath(const std::string& path);
    // The local folder `local` (lstat answered `status`) is one of the cache folder that no stored or
    // listed item stands for: what a removed cloud folder left, never an answer for the path.
    bool isLeftOverCacheFolder(const std::string& path, const std::filesystem::path& local, const struct stat& status);
    std::optional<FileSystemItem> storedItem(const std::string& path, MetadataUsageContext context);
    // The path as the item there is known, in the service's spelling: names in a folder are one item
    // without regard to letter case, so "/Docs/A.TXT" is "/Docs/a.txt" when the cloud, the metadata or a
    // file being created has that spelling. A name no item has keeps its spelling under its folder's
    // known one. `known`: whether an item (or a local copy) has the path under any spelling.
    // What knownSpelling() found of the local copy under the spelling it answers: the copy's path and
    // lstat's outcome (status when it exists, else the error number).
    struct LocalCopyCheck {
        std::optional<std::filesystem::path> local;
        bool exists = false;
        int error = 0;
        struct stat status {};
    };
    std::string knownSpelling(const std::string& path, bool* known = nullptr, LocalCopyCheck* checked = nullptr);
    // A program that makes a file looks its name up twice in a row (its stat, then the exclusive open,
    // for which the kernel asks again whatever it cached), and creates it right after: a name found
    // nowhere is remembered for that moment, for that program, until anything changes names or local
    // copies through this file system. Its answer and what was found of its local copy serve the second
    // look-up and the create.
    struct MissingName {
        std::string path;
        pid_t process = 0;
        std::uint64_t changes = 0;  // m_nameChanges when the look-up began
        std::chrono::steady_clock::time_point at;
        LocalCopyCheck checked;
        std::optional<Error> error;
    };
    std::optional<MissingName> recentMissingName(const std::string& path);
    void rememberMissingName(MissingName missing);
    // Counts the operations that may make, remove or rename a name or a local copy (at their start and at
    // their end, so that a look-up that overlaps one remembers nothing that outlives it).
    void namesChanged() { m_nameChanges.fetch_add(1, std::memory_order_acq_rel); }
    class NameChange {
    public:
        explicit NameChange(OrvaneFuse& owner) : m_owner(owner) { m_owner.namesChanged(); }
        ~NameChange() { m_owner.namesChanged(); }
        NameChange(const NameChange&) = delete;
        NameChange& operator=(const NameChange&) = delete;

    private:
        OrvaneFuse& m_owner;
    };
    // Holds back the releases of the source's opens while the source is renamed locally (see
    // beginLocalRename); ends at end() or with the scope.
    class LocalRename {
    public:
        LocalRename(OrvaneFuse& owner, std::string source, std::string destination)
            : m_owner(owner), m_source(std::move(source)), m_destination(std::move(destination))
        {
            m_owner.beginLocalRename(m_source);
        }
        ~LocalRename() { end(); }
        LocalRename(const LocalRename&) = delete;
        LocalRename& operator=(const LocalRename&) = delete;
        // The local copy now has the destination's name.
        void moved() { m_moved = true; }
        void end()
        {
            if (!m_ended)
                m_owner.endLocalRename(m_source, m_destination, m_moved);
            m_ended = true;
        }

    private:
        OrvaneFuse& m_owner;
        const std::string m_source;
        const std::string m_destination;
        bool m_moved = false;
        bool m_ended = false;
    };
    bool isMarkedDeleted(const std::string& path);
    // Whether a folder whose listing failed (`listingError`: the service left it unanswered, or failed it)
    // while the storage does not hold it answers unknownFolderContentsError, and so does a name in it that
    // is found nowhere: every such folder but one that is offline or on the way to an offline folder (the
    // offline filter then shows the offline folders in it, for an unreachable service without an error).
    // An empty listing or a missing name would be a wrong answer that a script (a copy, a mirror) acts
    // on. A refusal (403) keeps its own answer.
    bool hasUnknownContents(const std::string& folder, const Error& listingError) const;
    static Error unknownFolderContentsError(const std::string& folder, const Error& listingError);
    // Deletes the cloud item of a removal: hands it to the batched deletes, or (without them) deletes it
    // in the cloud now and forgets it. Refusals of the cloud come back only from the direct deletion.
    Status deleteCloudItem(const FileSystemItem& item);
    // The stored item of a name the user removed whose batched delete still waits (the cloud has it), or
    // none. Such a name is free for the user, not yet in the cloud.
    std::optional<FileSystemItem> pendingDeletedItem(const std::string& path);
    // Deletes such an item in the cloud now, on the calling thread, and forgets it: an item of the other
    // kind, or a moved folder, takes its name, which the cloud must have free first.
    Status deletePendingCloudItem(const FileSystemItem& item);
    // Whether the user has every bit of `permission` in the cloud folder (true without a provider and for
    // a folder the cloud does not have); `description`: the provider's error.
    bool hasPermission(int permission, const std::string& folderPath, std::string& description);
    // The same with the folder's stored item at hand (none: the cloud does not have the folder).
    bool hasPermissionInFolder(int permission, const std::string& folderPath,
                               const std::optional<FileSystemItem>& folderItem, std::string& description);
    // What the permission data provider tells of the user's rights in the folder: granted, refused by the
    // service, or not known because the check ended in an error (no answer, a time-out, a connection
    // that failed, the service's failure); `description`: the provider's error.
    enum class FolderRight { granted, refused, unknown };
    static std::string toString(FolderRight right);
    FolderRight folderRight(int permission, const std::string& folderPath, const std::optional<FileSystemItem>& folderItem,
                            std::string& description);
    // The attributes as the user sees them: owned by the daemon's user, with the provider's mode.
    FuseItemAttributes withPermissions(FuseItemAttributes attributes, const std::string& path);
    // A chmod's group and other bits, shown for the item from now on; they follow a rename that succeeded.
    void keepChosenMode(const std::string& path, std::uint32_t mode);
    Status withChosenModesMoved(const std::string& source, const std::string& destination, Status moved);
    void showAlert(Alert alert, const std::string& path, const std::string& description = {});
    // Makes the local copy complete (the first `keep` bytes of the cloud file, all when none) unless the
    // current version is there already.
    Status materializeLocalCopy(const std::string& path, const FileSystemItem& item, std::optional<std::uint64_t> keep);
    bool hasCurrentLocalCopy(const std::string& path, const FileSystemItem& item);
    // Removes (or replaces) the local copy of the path through `removeLocked`, which runs under m_mutex,
    // unless the copy is in use: written or open for writing, made locally, being handed to upload, or
    // waiting for or in its upload. The upload engine is asked outside the lock, and a hand-over of the
    // path that began after the removal started keeps the copy (its upload may not be known yet when the
    // engine is asked). True when `removeLocked` ran and answered true.
    bool removeUnusedCacheCopy(const std::string& path, const std::function<bool()>& removeLocked);
    bool isCacheCopyInUseLocked(const std::string& key) REQUIRES(m_mutex);
    // The version check of a first open of a known file closed for a while (nothing else has it open or
    // in use): the downloaded copy's entry id against the cloud's. The question always goes out (with the
    // requester's retries, each attempt waiting the drive's request time-out); the open waits for its
    // answer no longer than kVersionCheckWait and what is left of the call's request time-out, and not at
    // all while the folder is stalled or an earlier check of the drive is unanswered. A newer version in
    // the cloud is stored (with its size and date), the downloaded copy and its record are dropped and the
    // open's ids are the new ones; the answer is then the updated item. None, and the local copy serves,
    // when the ids agree, nothing was downloaded, the copy was taken meanwhile (an open for writing, an
    // upload), or the cloud did not tell (an error, or no answer in time: a late answer then replaces the
    // copy by the same rule, see takeNewerVersion). `finished` ends the check for opens that joined it.
    std::optional<FileSystemItem> newerCloudVersion(const std::string& path, const FileSystemItem& item,
                                                    DKVFSUserData& record, std::shared_ptr<std::promise<void>> finished);
    // newerCloudVersion asked once for opens of one file at the same moment: an open that finds another's
    // question unanswered waits for its answer as long as it would wait for its own and then takes the
    // version the store names, so that none of them goes on with the old one; when its wait runs out it
    // answers from the copy, as a first open does.
    std::optional<FileSystemItem> newerCloudVersionOnce(const std::string& path, const FileSystemItem& item,
                                                        DKVFSUserData& record);
    // How long an open waits for the answer of a version check sent now (see newerCloudVersion).
    std::chrono::duration<double> versionCheckWait(const std::string& path);
    // The cloud named `cloudEntryId` for the file whose downloaded copy is `downloadedEntryId` (the store's
    // item `item`): unless the copy may have become the newest content meanwhile (an open for writing, a
    // created file, an upload) or the store or the copy changed since, the new version is stored and the
    // copy and its record go, under m_mutex, before an open for writing can take the copy. The updated
    // item, or none when nothing changed.
    std::optional<FileSystemItem> takeNewerVersion(const std::string& path, const FileSystemItem& item,
                                                   const OrvaneDriveFile& cloud, const std::string& downloadedEntryId);
    // The answer of the path's check came after its open went on (see newerCloudVersion).
    void takeLateVersionAnswer(const std::string& path, const FileSystemItem& item, const OVFileMetadata::Lookup& lookup,
                               const std::string& downloadedEntryId, const std::shared_ptr<std::promise<void>>& finished);
    // The check of the path is over (answered, given up or not sent): opens that joined it go on.
    void finishVersionCheck(const std::string& path, const std::shared_ptr<std::promise<void>>& finished);
    void handOverToUpload(const std::string& path, const std::optional<std::string>& replacedEntryId);
    // The block check's last step, for a move the validators allow: refused (with its alert) when it takes
    // a wanted item between an offline folder and an online one.
    std::optional<Error> blockMoveAcrossOfflineBoundary(const std::string& source, const std::string& destination);
    Status moveCloudItem(const std::string& source, const std::string& destination, const FileSystemItem& item,
                         FuseMoveOptions options);
    Status moveLocalItem(const std::string& source, const std::string& destination, FuseMoveOptions options);
    // After a cloud folder's move: its local trees under the cache folder and the unwanted-items folder.
    Status moveLocalFolderTrees(const std::string& source, const std::string& destination, bool sameItem);
    // `sourceLocal`: where the source's copy was found before the storage moved the item (a copy's folder
    // follows what the storage holds, see localCacheFolderPathFor); none: where it is now.
    Status renameLocalCopy(const std::string& source, const std::string& destination, FuseMoveOptions options,
                           bool mustExist, std::optional<std::filesystem::path> sourceLocal = std::nullopt);
    // The folder the local copy of the path lives under: the unwanted-items folder or the cache folder.
    const std::filesystem::path& localRootFor(const std::string& path) const;
    // The pending-upload entries of the files below a moved folder follow it (they show under the new
    // path until the cloud lists them), and no listing of the old paths is kept.
    void moveUploadEntriesBelow(const std::string& source, const std::string& destination);
    // The kernel keeps a file that is removed while open under a hidden name until its last close: the
    // source is gone from the drive at once, its local copy moves to the hidden name, and a cloud file is
    // deleted in the cloud when the hidden name is removed (unless a new item took its name meanwhile). Until
    // then the cloud file and its metadata stay, so that the open still reads what it has not copied.
    Status hideRemovedOpenFile(const std::string& source, const std::string& hidden,
                               const std::optional<FileSystemItem>& sourceItem);
    // The cloud files an earlier run hid as removed while open and whose last release it never saw: their
    // deletes go out now (a file whose name a new local file took meanwhile stays).
    void resumeRemovalsOfOpenFiles();
    // Whether the path is a cloud file removed while still open (hidden from the drive).
    bool isRemovedWhileOpen(const std::string& path);
    // A new item takes the path: a cloud file removed while open there is no longer deleted at its close.
    void nameTaken(const std::string& path);
    // Removes a cloud file; the local copy stays.
    Status deleteCloudFile(const FileSystemItem& item);
    void addWriter(const std::string& path);
    void removeWriter(const std::string& path);
    void addWriterHandle(const std::string& handleId, const std::string& path);
    std::optional<std::string> removeWriterHandle(const std::string& handleId);
    // A written file's release and a local rename of it (or of a folder above it) never overlap: the
    // release hands the file over either before the rename looks at the path (which then moves the
    // upload) or after it, under the new name. beginLocalRename waits for the hand-overs of releases at or
    // below the source and holds back new ones until endLocalRename, which points the opens for writing
    // at or below the source at the destination.
    void beginLocalRename(const std::string& source);
    void endLocalRename(const std::string& source, const std::string& destination, bool moved);
    // The path the released open is at now (renames included), marked as being handed over until
    // endReleaseHandOver: waits while a rename of it (or of a folder above it) is under way. `path` is
    // what the release was given; the open's writer handle, when it has one, goes.
    std::string beginReleaseHandOver(const DKVFSUserData& record, const std::string& path);
    void endReleaseHandOver(const std::string& path);
    // The open is registered (and the file's synchronization time noted) / unregistered at its release.
    void registerOpen(const DKVFSUserData& record, bool wanted);
    std::string callerName();
    std::string callerNameOf(const DKVFSUserData& record);
    std::string callerNameOf(const std::optional<DKApplicationInformation>& caller);
    void unregisterOpen(const DKVFSUserData& record, const std::string& path, bool wanted);
    bool isFileToBeCreated(const std::string& path);
    void setFileToBeCreated(const std::string& path, bool value);
    // The local copy that keeps the path's extended attributes. A stored item without one: ENODATA (ENOENT
    // when it is deleted and waits for the batched deletes), or when `create` a folder made or the file's
    // complete copy fetched; a path known nowhere: ENOENT.
    Expected<std::filesystem::path> xattrTarget(const std::string& path, bool create);
    // The sample file of the path's type (its extension), whose attributes stand in for those of a local
    // copy that cannot be asked; none without one.
    std::optional<std::filesystem::path> sampleAttributeFileFor(const std::string& path);

    // Set once in the constructor.
    Collaborators m_c;
    std::shared_ptr<OrvaneFuseUploading> m_uploading;
    std::shared_ptr<OrvaneFuseLocking> m_locking;
    // Where the locking engine's answers for file-system calls are waited for (see askLockingWithinCall).
    std::shared_ptr<DispatchQueue> m_lockQueries =
        DispatchQueue::createConcurrent("com.orvane.orvanedrivefs.fuse.lockQueries", kLockQueriesWidth);
    static constexpr unsigned kLockQueriesWidth = 8;
    std::shared_ptr<OrvaneFuseValidation> m_validation;
    std::shared_ptr<DKLocalCacheFolderManager> m_localCache;
    // Guarded by m_mutex: lower-cased cloud paths.
    Mutex m_mutex;
    std::set<std::string> m_filesToBeCreated GUARDED_BY(m_mutex);
    std::map<std::string, int> m_writers GUARDED_BY(m_mutex);
    std::map<std::string, std::string> m_writerHandles GUARDED_BY(m_mutex);  // handle id -> path of an open for writing
    std::map<std::string, int> m_handingOver GUARDED_BY(m_mutex);  // paths whose release is handing them over
    // Removals of local copies under way (see removeUnusedCacheCopy): how many, and whether a release
    // handed the path over while one of them ran (a hand-over under way at its start included).
    struct CopyRemoval {
        int count = 0;
        bool handedOver = false;
    };
    std::map<std::string, CopyRemoval> m_copyRemovals GUARDED_BY(m_mutex);
    std::function<void(const std::string& path)> m_beforeCopyRemovalDecided GUARDED_BY(m_mutex);
    std::map<std::string, int> m_renaming GUARDED_BY(m_mutex);     // sources of local renames under way
    std::map<std::string, std::shared_future<void>> m_versionChecks GUARDED_BY(m_mutex);  // questions unanswered
    std::condition_variable_any m_renamesAndHandOvers;             // either of the two above emptied a path
    std::map<std::string, std::string> m_lockingHandles GUARDED_BY(m_mutex);  // handle id -> lower-cased locked path
    // Lower-cased hidden name of a file removed while open -> the cloud file it was, and lower-cased path
    // of that cloud file -> its hidden name, while the name was not taken again.
    std::map<std::string, FileSystemItem> m_hiddenCloudFiles GUARDED_BY(m_mutex);
    std::map<std::string, std::string> m_removedWhileOpen GUARDED_BY(m_mutex);
    const std::chrono::system_clock::time_point m_startDate = std::chrono::system_clock::now();
    std::atomic<std::uint64_t> m_nameChanges{0};
    Mutex m_missingMutex;
    std::array<MissingName, 4> m_missingNames GUARDED_BY(m_missingMutex);
    std::size_t m_nextMissingName GUARDED_BY(m_missingMutex) = 0;

    // What the late answers of version checks reach: they come on the requester's threads after their
    // opens went on, and may come after the file system went.
    struct LateVersionChecks {
        Mutex mutex;                               // held while a late answer is taken, and while the file system goes
        OrvaneFuse* fuse GUARDED_BY(mutex) = nullptr;
        std::atomic<int> unanswered{0};            // checks whose opens stopped waiting and whose answer has not come
    };
    // Declared last, so that it goes first: after a late answer being taken, none reaches the file system.
    class LateVersionChecksLink {
    public:
        explicit LateVersionChecksLink(OrvaneFuse* fuse) : m_checks(std::make_shared<LateVersionChecks>())
        {
            MutexLock lock(m_checks->mutex);
            m_checks->fuse = fuse;
        }
        ~LateVersionChecksLink()
        {
            MutexLock lock(m_checks->mutex);
            m_checks->fuse = nullptr;
        }
        LateVersionChecksLink(const LateVersionChecksLink&) = delete;
        LateVersionChecksLink& operator=(const LateVersionChecksLink&) = delete;
        const std::shared_ptr<LateVersionChecks>& checks() const { return m_checks; }

    private:
        const std::shared_ptr<LateVersionChecks> m_checks;
    };
    LateVersionChecksLink m_lateVersionChecks{this};
};

template <typename Answer, typename Query>
std::optional<Answer> OrvaneFuse::askLockingWithinCall(const std::string& path, Query query)
{
    return askLockingWithinStorageCall<Answer>(*m_lockQueries, m_c.filesystemManager, path,
                                               [locking = m_locking, query = std::move(query)] { return query(*locking); });
}

// Moves, renames and deletes of the cloud file system, links and extended attributes. A move passes the
// move validators and the offline folders' boundary first (the block check); a move of a cloud item is
// then asked of the cloud and carried out locally with one rename(2) of the local copy; a local file that
// takes the place of a cloud file is uploaded over it and the cloud file is never deleted for it.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Volume/Applications/ApplicationChecker.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePaths.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseUnwantedItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveItemFactory.h"
#include "FileSystem/Volume/Validation/DKMoveOriginValidator.h"
#include "Platform/FileSystem/ExtendedAttributes.h"
#include "Platform/FileSystem/SymbolicLink.h"

using namespace orvanefuse;

namespace {

constexpr std::string_view kUserNamespace = "user.";  // the only extended attributes kept

bool isUserAttribute(const std::string& name) { return name.starts_with(kUserNamespace); }

// The user attributes of a local item.
Expected<std::vector<std::string>> userAttributeNames(const std::filesystem::path& path)
{
    auto names = ExtendedAttributes::names(path.string());
    if (names)
        std::erase_if(*names, [](const std::string& name) { return !isUserAttribute(name); });
    return names;
}

// The path delete container's dates: seconds since 1970.
double secondsSince1970Now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool hasOption(FuseMoveOptions options, FuseMoveOptions option)
{
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

}  // namespace

Status OrvaneFuse::renameLocalCopy(const std::string& source, const std::string& destination, FuseMoveOptions options,
                                   bool mustExist, std::optional<std::filesystem::path> sourceLocal)
{
    auto from = sourceLocal ? std::move(sourceLocal) : localCacheFolderPathFor(source);
    auto to = localCacheFolderPathFor(destination);
    if (!from || !to)
        return fail(EINVAL, "Refused a path that is not plain");
    std::error_code code;
    if (!std::filesystem::exists(std::filesystem::symlink_status(*from, code))) {
        if (mustExist)
            return fail(ENOENT, "No local copy of " + source);
        return {};
    }
    if (auto made = CachePaths::ensureFolder(localRootFor(destination), to->parent_path()); !made)
        return made;
    unsigned flags = 0;
    if (hasOption(options, FuseMoveOptions::exclusive))
        flags |= RENAME_NOREPLACE;
    if (hasOption(options, FuseMoveOptions::swap))
        flags |= RENAME_EXCHANGE;
    if (::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), flags) != 0) {
        int error = errno;
        DKLogError("Moving cache item locally", (nlohmann::json{{"sourcePath", source}, {"destinationPath", destination}, {"error", error}}));
        return fail(error, "The local move failed");
    }
    if (!hasOption(options, FuseMoveOptions::swap)) {
        m_uploading->moveHandOffs(source, destination);
        // The opens of the file (or of the files in the folder) follow it.
        if (m_c.fileHandleProvider)
            m_c.fileHandleProvider->renameFileHandlesFor(source, destination);
    }
    return {};
}

std::optional<Error> OrvaneFuse::blockMoveItemAtPath(const std::string& givenSource, const std::string& givenDestination)
{
    // The paths as the move will have them: the source's known spelling, the destination under its
    // parent's.
    const std::string source = knownSpelling(givenSource);
    std::string destination = givenDestination;
    if (auto parent = knownSpelling(CloudPath::parent(givenDestination)); parent != CloudPath::parent(givenDestination))
        destination = CloudPath::join(parent, CloudPath::lastComponent(givenDestination));
    // The FUSE library's rename of a file removed while open is its removal, checked as one by the move.
    if (source == destination || isHiddenRemovedName(CloudPath::lastComponent(destination)))
        return std::nullopt;

    // What the validators read of the drive; stored items are read once per path (a removed item whose
    // batched delete waits is still the cloud's: a file saved over it is uploaded over it).
    class Context final : public DKMoveValidationContext {
    public:
        explicit Context(OrvaneFuse& fuse) : m_fuse(fuse) {}
        std::optional<int> itemType(const std::string& path) override
        {
            auto found = m_types.find(path);
            if (found == m_types.end()) {
                std::optional<int> type;
                if (auto item = m_fuse.storedItem(path, MetadataUsageContext::validatingMove))
                    type = item->type() == FileSystemItemType::folder ? 1 : 0;
                found = m_types.emplace(path, type).first;
            }
            return found->second;
        }
        bool hasPermission(const std::string& folder, int bits, std::string& errorMessage) override
        {
            return m_fuse.hasPermission(bits, folder, errorMessage);
        }
        bool isUploadInProgress(const std::string& path) override { return m_fuse.m_uploading->isUploadInProgressAtPath(path); }
        void withdrawPendingDeletion(const std::string& path) override
        {
            if (m_fuse.m_c.pathDeleteContainer)
                m_fuse.m_c.pathDeleteContainer->unmarkPathDeleted(path);
        }
        bool isLockingEnabled(const std::string& path) override { return m_fuse.m_locking->isLockingEnabledForPath(path); }
        bool isMSApplication(const std::optional<std::string>& bundleId) override
        {
            return bundleId && ApplicationChecker().isMSApplicationWithBundleID(*bundleId);
        }

    private:
        OrvaneFuse& m_fuse;
        std::map<std::string, std::optional<int>> m_types;
    };

    // The locking engine's answers. A state the engine has answers on this thread; one it must ask the
    // service for is waited for no longer than what is left of the call's time for the service, and
    // unanswered counts as unlocked: the cloud's own move (which the spent time then keeps from being
    // sent) decides. Each question is asked once per path.
    class Locks final : public DKMoveLockQueries {
    public:
        explicit Locks(OrvaneFuse& fuse) : m_fuse(fuse) {}
        bool isCollaborationActive(const std::string& path) override
        {
            auto& answer = m_collaboration[path];
            if (!answer) {
                if (auto known = knownState(path))
                    answer = known->collaborationActive;
                else
                    answer = m_fuse.askLockingWithinCall<bool>(path, [path](OrvaneFuseLocking& locking) {
                                       return locking.isFileCollaborationActiveWithPath(path);
                                   }).value_or(false);
            }
            return *answer;
        }
        bool isLockedByOtherUser(const std::string& path) override { return owner(path).has_value(); }
        std::optional<DKMoveLockOwner> remoteLockOwner(const std::string& path) override
        {
            auto found = owner(path);
            if (!found)
                return std::nullopt;
            return DKMoveLockOwner{found->id, found->firstName, found->lastName};
        }
        // The other user who holds the file's lock, as the engine names them.
        std::optional<OVFileLockOwner> owner(const std::string& path)
        {
            auto& answer = m_owners[path];
            if (!answer) {
                if (auto known = knownState(path))
                    answer = known->owner;
                else
                    answer = m_fuse.askLockingWithinCall<std::optional<OVFileLockOwner>>(path, [path](OrvaneFuseLocking& locking) {
                                       return locking.remoteFileLockOwnerWithPath(path);
                                   }).value_or(std::nullopt);
            }
            return *answer;
        }

    private:
        std::optional<OrvaneFuseLockState> knownState(const std::string& path)
        {
            auto found = m_known.find(path);
            if (found == m_known.end())
                found = m_known.emplace(path, m_fuse.m_locking->knownLockStateWithPath(path)).first;
            return found->second;
        }
        OrvaneFuse& m_fuse;
        std::map<std::string, std::optional<OrvaneFuseLockState>> m_known;
        std::map<std::string, std::optional<bool>> m_collaboration;
        std::map<std::string, std::optional<std::optional<OVFileLockOwner>>> m_owners;
    };

    // The validators' alerts as the drive shows them; each refusal also decides the error the kernel
    // gets: EPERM for a name the service cannot store and for a file in other hands, EACCES where the
    // user's rights refuse it (the Office programs' silent refusal included).
    class Alerts final : public DKMoveAlerts {
    public:
        Alerts(OrvaneFuse& fuse, Locks& locks, const std::string& source, const std::string& destination)
            : m_fuse(fuse), m_locks(locks), m_source(source), m_destination(destination)
        {
        }
        void invalidMove(const std::string& destination) override
        {
            // Only the cloud's own items go directly into the top folders, as only they may be there.
            m_fuse.showAlert(Alert::lackOfPermissionsToMove, destination);
            m_code = EACCES;
        }
        void itemNameCannotContain(const std::string& source, bool rename) override
        {
            m_fuse.showAlert(rename ? Alert::itemNameCannotContainToRename : Alert::itemNameCannotContainToMove, source);
            DKLogError("Moving item at path failed because name cannot contain special characters.",
                       (nlohmann::json{{"sourcePath", m_source}, {"destinationPath", m_destination}}));
            m_code = EPERM;
        }
        void lackOfPermission(const std::string& path, std::optional<bool> rename) override
        {
            m_fuse.showAlert(rename.value_or(false) ? Alert::lackOfPermissionsToRename : Alert::lackOfPermissionsToMove, path);
            m_code = EACCES;
        }
        void fileLocked(const std::string& path, bool rename, const std::optional<DKMoveLockOwner>& owner,
                        bool collaborationActive) override
        {
            DKLogInfo("Moving item at path refused by the file's lock",
                      (nlohmann::json{{"sourcePath", m_source}, {"destinationPath", m_destination}, {"lockedPath", path},
                                      {"collaborationActive", collaborationActive}}));
            if (m_fuse.m_c.lockedMoveAlertHandler)
                m_fuse.m_c.lockedMoveAlertHandler(path, rename, owner ? m_locks.owner(path) : std::nullopt, collaborationActive);
            m_code = EPERM;
        }
        int code() const { return m_code; }

    private:
        OrvaneFuse& m_fuse;
        Locks& m_locks;
        const std::string& m_source;
        const std::string& m_destination;
        int m_code = EACCES;
    };

    Context context(*this);
    Locks locks(*this);
    Alerts alerts(*this, locks, source, destination);
    // A new factory for every move, over a fresh item validator: the file system's own rule of what
    // stays local, and InDesign's temporary files for InDesign.
    DKMoveItemFactory factory(context, alerts, locks,
                              std::make_shared<DKFileSystemItemValidator>(
                                  std::make_shared<OrvaneFuseUnwantedItemValidator>(m_validation),
                                  DKFileSystemItemValidator::CustomValidators{
                                      {DKFileSystemItemValidator::kInDesignBundleId, DKFilesystemUnwantedItemValidator::inDesignChain()}}),
                              Logger::sharedLogger());
    Error refusal;
    if (!factory.moveItemHandler().canMoveItem(source, destination, &refusal, callerInformation().value_or(DKApplicationInformation{}))) {
        if (m_c.pathDeleteContainer)
            m_c.pathDeleteContainer->unmarkPathDeleted(destination);
        return posixError(alerts.code(), "The move was refused: " + refusal.message);
    }
    return blockMoveAcrossOfflineBoundary(source, destination);
}

std::optional<Error> OrvaneFuse::blockMoveAcrossOfflineBoundary(const std::string& source, const std::string& destination)
{
    if (!m_c.subscribedPaths)
        return std::nullopt;
    const auto& offline = *m_c.subscribedPaths;
    const DKMoveOriginValidator origin([&offline](const std::string& folder) { return offline.isSubscribedPath(folder); });
    if (origin.validate(source, destination))
        return std::nullopt;
    // Temporary files are the programs' own and never reach the cloud: they cross the boundary freely.
    const bool temporarySource = isUnwantedItem(source);
    const bool temporaryDestination = isUnwantedItem(destination);
    if (temporarySource && temporaryDestination)
        return std::nullopt;
    // A temporary file that takes a real name on the other side, or a file that takes a temporary name
    // there, changes keeper: the sync engine's folder keeps one side's local copies, this file system the
    // other's, and neither can move a copy into the other's. Answered as a move between devices, the
    // program copies the file and removes the old one instead (each side then does its own half).
    if (temporarySource || temporaryDestination)
        return posixError(EXDEV, "A temporary item cannot change its name's kind across the offline folders' boundary");
    // The sync engine keeps the offline folders' items: the cloud moves none out from under it, nor an
    // online item into them.
    showAlert(offline.isExcludedPath(source) ? Alert::offlineExcludeCannotMoveBetweenFolders
                                             : Alert::offlineCannotMoveBetweenFolders,
              source);
    // A save that removed the destination first shows it again, once the file manager has taken the refusal.
    if (m_c.pathDeleteContainer && m_c.pathDeleteContainer->isPathMarkedDeleted(destination)) {
        m_c.pathDeleteContainer->unmarkPathDeleted(destination);
        if (m_c.refreshFolder)
            m_c.refreshFolder(CloudPath::parent(destination), std::chrono::seconds(1));
    }
    return posixError(EPERM, "The move was refused: items cannot be moved between offline and online folders");
}

Status OrvaneFuse::moveItemAtPath(const std::string& givenSource, const std::string& givenDestination, FuseMoveOptions options)
{
    NameChange change(*this);
    DKLogInfo("[FUSE] Move item at path to path", (nlohmann::json{{"source", givenSource}, {"destination", givenDestination}}));
    const std::string source = knownSpelling(givenSource);
    // The parent's letter case in the cloud wins; the name is the one given (a case-only rename).
    std::string destination = givenDestination;
    if (auto parent = knownSpelling(CloudPath::parent(givenDestination)); parent != CloudPath::parent(givenDestination))
        destination = CloudPath::join(parent, CloudPath::lastComponent(givenDestination));
    if (source == destination)
        return {};
    const bool sameItem = Unicode::equalIgnoringCase(source, destination);
    auto sourceItem = storedItem(source, MetadataUsageContext::renaming);
    std::optional<FileSystemItem> destinationItem;
    if (!sameItem)
        destinationItem = storedItem(destination, MetadataUsageContext::renaming);
    // A removed name whose batched delete waits: a file moved onto a removed file is uploaded over it (a
    // save that writes a new file, removes the old one and renames); anything else needs the name free in
    // the cloud first.
    if (auto pending = destinationItem ? pendingDeletedItem(destination) : std::nullopt) {
        std::error_code code;
        auto sourceLocal = localCacheFolderPathFor(source);
        const bool sourceIsFolder = sourceItem ? sourceItem->type() == FileSystemItemType::folder
                                               : sourceLocal && std::filesystem::is_directory(*sourceLocal, code);
        if (sourceIsFolder || pending->type() != FileSystemItemType::file) {
            if (auto freed = deletePendingCloudItem(*pending); !freed)
                return freed;
            destinationItem.reset();
        } else if (hasOption(options, FuseMoveOptions::exclusive)) {
            destinationItem.reset();  // gone for the user: an exclusive move may take the name
        }
    }
    if (!sourceItem) {
        auto local = localCacheFolderPathFor(source);
        std::error_code code;
        if (!local || !std::filesystem::exists(std::filesystem::symlink_status(*local, code)))
            return fail(ENOENT, "No item at " + source);
    }
    auto destinationLocal = localCacheFolderPathFor(destination);
    if (!destinationLocal)
        return fail(EINVAL, "Refused a path that is not plain");
    std::error_code code;
    const bool destinationExists =
        !sameItem && (destinationItem || std::filesystem::exists(std::filesystem::symlink_status(*destinationLocal, code)));
    if (hasOption(options, FuseMoveOptions::exclusive) && destinationExists)
        return fail(EEXIST, "The destination exists");
    if (isHiddenRemovedName(CloudPath::lastComponent(destination)) && !hasOption(options, FuseMoveOptions::swap))
        return hideRemovedOpenFile(source, destination, sourceItem);
    if (hasOption(options, FuseMoveOptions::swap)) {
        // The cloud cannot exchange two items in one step; local items can.
        if (sourceItem || destinationItem)
            return fail(EINVAL, "Cloud items cannot be exchanged");
        if (!destinationExists)
            return fail(ENOENT, "No item to exchange with");
        return renameLocalCopy(source, destination, options, true);
    }
    if (m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->unmarkPathDeleted(destination);
    nameTaken(destination);
    if (sourceItem) {
        if (sourceItem->type() == FileSystemItemType::file && isUnwantedItem(destination)) {
            // The first step of a safe save: the document takes a temporary name, the cloud file is only
            // hidden until the new version has been uploaded in its place. The temporary name is served
            // from its local copy alone, so the copy is fetched first when there is none: the rename
            // succeeds only with the file readable under its new name.
            if (!hasCurrentLocalCopy(source, *sourceItem)) {
                addWriter(source);
                auto made = materializeLocalCopy(source, *sourceItem, std::nullopt);
                removeWriter(source);
                if (!made)
                    return made;
            }
            if (auto moved = renameLocalCopy(source, destination, options, true); !moved)
                return moved;
            // Hidden as of now: the stored creation date of a file just uploaded from here is the local
            // one, older than the cloud's, whose next listing would show the old name again. The hiding
            // outlives a restart while the temporary name's copy exists.
            if (m_c.pathDeleteContainer)
                m_c.pathDeleteContainer->hideUnderTemporaryName(
                    source, std::max(sourceItem->creationDate().value_or(0), secondsSince1970Now()), destination);
            m_c.downloadedFilesDataProvider.removeDownloadedFileWithPath(source);
            // What was still to be uploaded under the old name stays with the temporary one, which is
            // never uploaded: a later version under the old name would show the hidden name again.
            m_uploading->hideUploadWithPath(source);
            m_c.listingDataProvider.removeUploadForPath(source);
            setFileToBeCreated(source, false);
            return {};
        }
        return withChosenModesMoved(source, destination, moveCloudItem(source, destination, *sourceItem, options));
    }
    return withChosenModesMoved(source, destination, moveLocalItem(source, destination, options));
}

Status OrvaneFuse::moveLocalFolderTrees(const std::string& source, const std::string& destination, bool sameItem)
{
    // Each item below a folder keeps its local copy by its own name, whatever the folder's name: a
    // temporary item's under the unwanted-items folder, every other under the cache folder. Both trees of
    // the folder follow it, so that a cloud folder renamed to a temporary name (or back) keeps its files'
    // copies where they are looked for. A tree missing locally is nothing to move.
    auto moveTree = [&](const std::filesystem::path& root, unsigned flags) -> Status {
        auto from = CachePaths::join(root, source);
        auto to = CachePaths::join(root, destination);
        if (!from || !to)
            return fail(EINVAL, "Refused a path that is not plain");
        std::error_code code;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(*from, code)))
            return {};
        if (auto made = CachePaths::ensureFolder(root, to->parent_path()); !made)
            return made;
        if (::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), flags) != 0) {
            const int error = errno;
            DKLogError("Moving the folder's local copies", (nlohmann::json{{"sourcePath", source}, {"destinationPath", destination},
                                                                           {"folder", root.string()}, {"error", error}}));
            return fail(error, "The local move failed");
        }
        return {};
    };
    if (auto moved = moveTree(m_c.cacheFolder, 0); !moved)
        return moved;
    if (!m_c.unwantedFolder.empty())
        (void)moveTree(m_c.unwantedFolder, sameItem ? 0 : RENAME_NOREPLACE);  // the cloud's items moved already
    m_uploading->moveHandOffs(source, destination);
    // The opens of the files in the folder follow it.
    if (m_c.fileHandleProvider)
        m_c.fileHandleProvider->renameFileHandlesFor(source, destination);
    return {};
}

Status OrvaneFuse::moveCloudItem(const std::string& source, const std::string& destination, const FileSystemItem& item,
                                 FuseMoveOptions options)
{
    const bool folder = item.type() == FileSystemItemType::folder;
    const bool sameItem = Unicode::equalIgnoringCase(source, destination);
    // Found while the storage holds the item under its old name.
    const auto sourceLocal = localCacheFolderPathFor(source);
    auto destinationItem = sameItem ? std::nullopt : storedItem(destination, MetadataUsageContext::renaming);
    if (destinationItem) {
        const bool destinationFolder = destinationItem->type() == FileSystemItemType::folder;
        if (folder && !destinationFolder)
            return fail(ENOTDIR, "A folder cannot replace a file");
        if (!folder && destinationFolder)
            return fail(EISDIR, "A file cannot replace a folder");
        if (folder) {
            auto contents = contentsOfDirectoryAtPath(destination);
            if (contents && !contents->empty())
                return fail(ENOTEMPTY, "The destination folder is not empty");
            if (auto removed = removeDirectoryAtPath(destination); !removed)
                return removed;
            // The cloud refuses a move onto a name it still holds, and the batched deletes would only send
            // the removal after the move: the empty folder's delete goes now, and the move waits for it.
            if (auto pending = pendingDeletedItem(destination))
                if (auto freed = deletePendingCloudItem(*pending); !freed)
                    return freed;
        } else {
            // A cloud file replaces another: its contents are uploaded over the destination (which keeps
            // its history) and only then is the source gone from the cloud.
            if (!hasCurrentLocalCopy(source, item)) {
                addWriter(source);
                auto made = materializeLocalCopy(source, item, std::nullopt);
                removeWriter(source);
                if (!made)
                    return made;
            }
            if (auto moved = renameLocalCopy(source, destination, options, true); !moved)
                return moved;
            m_c.downloadedFilesDataProvider.removeDownloadedFileWithPath(source);
            // The source's name ends here, and what the engine still holds of it with it: a version saved
            // a moment ago would be sent under the old name, maybe after the cloud's file was deleted,
            // and the destination's upload takes the newest bytes anyway. The entry the end of its last
            // upload left for the folder's listing goes too: no listing of the cloud takes it any more.
            m_uploading->removeUploadWithPath(source);
            m_c.listingDataProvider.removeUploadForPath(source);
            handOverToUpload(destination, destinationItem->entryID());
            if (m_c.pathDeleteContainer)
                m_c.pathDeleteContainer->markDeletedAtPath(source, item.creationDate());
            (void)deleteCloudItem(item);
            m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(source));
            m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(destination));
            return {};
        }
    }
    DKLogDebug(folder ? "[fuse] renaming folder on cloud" : "[fuse] renaming file on cloud",
               (nlohmann::json{{"sourcePath", source}, {"destinationPath", destination}}));
    // An item removed inside the folder a moment ago waits in the batched deletes under its old path: it
    // is deleted first, or it would move with the folder and show again under the new one.
    // Only the folder's own removals go, within the call's one time-out for the service: the others keep
    // their wait, and none holds the move.
    if (folder && !sameItem && m_c.sendScheduledDeletes) {
        const auto within = StorageCallDeadline::timeoutForNextRequest(m_c.filesystemManager.requestTimeout());
        if (!m_c.sendScheduledDeletes(source, within.value_or(std::chrono::duration<double>::zero())))
            return fail(EIO, "The removals in the folder did not reach the service in time");
    }
    // From the move's request until the engine learns of it, an upload of the item answered meanwhile may
    // have been carried out by the cloud after the move, under the old name: the engine waits for the move
    // before it takes such an answer as the upload's end.
    m_uploading->beginCloudMove(source);
    if (auto moved = m_c.filesystemManager.moveItemAtPath(source, destination); !moved) {
        m_uploading->cloudMoveAbandoned(source);
        // A rename: the names differ and the parent folders are the same (ignoring letter case).
        const bool rename = CloudPath::lastComponent(source) != CloudPath::lastComponent(destination) &&
            Unicode::equalIgnoringCase(CloudPath::parent(source), CloudPath::parent(destination));
        showAlert(rename ? Alert::unableToRename : Alert::unableToMove, source, moved.error().localizedDescription());
        DKLogError(folder ? "Renaming folder in cloud" : "Renaming file in cloud ",
                   (nlohmann::json{{"sourcePath", source}, {"destinationPath", destination}}));
        // A move the service left unanswered failed as every call it left unanswered does (an
        // input/output error), not as a refused right.
        if (OrvaneFSManager::isUnanswered(moved.error()))
            return fail(EIO, "The service did not answer the move: " + moved.error().message);
        return fail(EPERM, "The cloud refused the move");
    }
    // An upload answered before the move records its item before these records move, or under the new name.
    m_uploading->movedInTheCloud(source, destination, folder, [&] {
        if (auto moved = m_c.metadataDb.move(source, destination, MetadataUsageContext::renaming); !moved)
            DKLogError("Directory delete error",
                       (nlohmann::json{{"error", moved.error().message}, {"source", source}, {"destination", destination}}));
    });
    // What was removed or hidden under a temporary name in the folder stays so under its new path, also
    // across a restart, before a listing of the new path can show it.
    if (folder && m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->moveFolderMarks(source, destination);
    if (folder)
        m_c.downloadedFilesDataProvider.moveDownloadedFileWithSource(source, destination);
    else
        m_c.filesystemManager.renameFileAtPath(source, destination);
    if (!folder)
        m_c.listingDataProvider.removeUploadForPath(source);
    m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(source));
    m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(destination));
    // The cloud events no longer follow the old path (nor, for a folder, anything under it).
    if (!sameItem && m_c.stopObservingAllPaths)
        m_c.stopObservingAllPaths(source);
    {
        // A release under way hands its file over before the upload is moved; one after it, under the new
        // name.
        LocalRename rename(*this, source, destination);
        // Whatever the engine holds of the file follows it, also a version saved a moment ago that the
        // record of uploads in progress does not show yet (its first save's end cleared the name).
        m_uploading->moveUpload(source, destination, item.type());
        // The cloud has the new name; the local copy follows in one step.
        if (!folder) {
            if (auto moved = renameLocalCopy(source, destination, FuseMoveOptions::none, false, sourceLocal); !moved)
                return moved;
        } else if (auto moved = moveLocalFolderTrees(source, destination, sameItem); !moved) {
            return moved;
        }
        rename.moved();
    }
    if (folder && !sameItem)
        moveUploadEntriesBelow(source, destination);
    // The destination is the moved item now, also where an empty folder it replaced was removed above.
    if (m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->unmarkPathDeleted(destination);
    return {};
}

void OrvaneFuse::moveUploadEntriesBelow(const std::string& source, const std::string& destination)
{
    // Files not yet in the cloud have local copies, so the moved local folder names every folder that
    // can hold pending-upload entries.
    auto local = localCacheFolderPathFor(destination);
    if (!local)
        return;
    std::vector<std::string> folders{""};
    std::error_code code;
    for (std::filesystem::recursive_directory_iterator entry(*local, code), end; !code && entry != end; entry.increment(code))
        if (entry->is_directory(code) && !entry->is_symlink(code))
            folders.push_back("/" + std::filesystem::relative(entry->path(), *local, code).generic_string());
    for (const auto& folder : folders) {
        const std::string from = source + folder;
        const std::string to = destination + folder;
        for (const auto& path : m_c.listingDataProvider.uploadPathsForPath(from)) {
            auto item = m_c.listingDataProvider.uploadFileSystemItemAtPath(path);
            m_c.listingDataProvider.removeUploadForPath(path);
            if (item)
                m_c.listingDataProvider.insertUploadFileSystemItem(
                    item->updatingWithNewPath(CloudPath::join(to, CloudPath::lastComponent(path))), to);
        }
        m_c.listingDataProvider.clearCacheForPath(from);
        m_c.listingDataProvider.clearCacheForPath(to);
    }
}

Status OrvaneFuse::hideRemovedOpenFile(const std::string& source, const std::string& hidden,
                                       const std::optional<FileSystemItem>& sourceItem)
{
    if (sourceItem && sourceItem->type() == FileSystemItemType::folder)
        return fail(EISDIR, "Only files are kept under a hidden name");
    const bool cloudFile = sourceItem && !isUnwantedItem(source);
    if (cloudFile) {
        std::string description;
        if (!hasPermission(kDeletePermission, CloudPath::parent(sourceItem->path()), description)) {
            showAlert(Alert::lackOfPermissionsToRemove, sourceItem->path(), description);
            DKLogError("Removing item at path failed with permission error",
                       (nlohmann::json{{"path", sourceItem->path()}, {"permissionError", description}}));
            return fail(EACCES, "No permission to delete in the folder");
        }
    }
    DKLogInfo("[FUSE] Keeping a removed open file under a hidden name",
              (nlohmann::json{{"path", source}, {"hiddenPath", hidden}, {"cloudFile", cloudFile}}));
    {
        // The kernel hides the file while its last release may be under way: that release hands the file
        // over before the hiding, or finds the open under the hidden name after it (never uploaded), as
        // for any rename of an open file.
        LocalRename rename(*this, source, hidden);
        if (auto moved = renameLocalCopy(source, hidden, FuseMoveOptions::none, false); !moved)
            return moved;
        rename.moved();
    }
    // Nothing of what the open writes from now on reaches the cloud; a file the cloud does not have yet
    // never does. (A cloud file's upload of what was written before stays: the file is deleted after it.)
    m_c.downloadedFilesDataProvider.removeDownloadedFileWithPath(source);
    m_c.attributesDataProvider.clearComposedAttributesForPath(source);
    setFileToBeCreated(source, false);
    if (!cloudFile) {
        m_uploading->removeUploadWithPath(source);
        m_c.listingDataProvider.removeUploadForPath(source);
        // The notes of its closes followed it to the hidden name, which no upload replaces: a release
        // handed over before the hiding left its note there, and the next start would hand a removed file
        // over again.
        m_uploading->forgetHandOffNotesAtPath(hidden);
        return {};
    }
    // Gone from the drive at once; the cloud file still serves the open's reads until the hidden name is
    // removed at the last close.
    {
        MutexLock lock(m_mutex);
        m_hiddenCloudFiles.insert_or_assign(Unicode::lowercased(hidden), *sourceItem);
        m_removedWhileOpen.insert_or_assign(Unicode::lowercased(sourceItem->path()), Unicode::lowercased(hidden));
    }
    // A daemon that ends before the last release still has its next start send the delete.
    m_uploading->keepRemoval(sourceItem->path());
    return {};
}

void OrvaneFuse::resumeRemovalsOfOpenFiles()
{
    for (const auto& path : m_uploading->removals()) {
        auto item = storedItem(path, MetadataUsageContext::deleting);
        auto local = localCacheFolderPathFor(path);
        std::error_code code;
        const bool nameTakenLocally = local && std::filesystem::exists(std::filesystem::symlink_status(*local, code));
        DKLogInfo("[FUSE] Deleting a file removed while open before the last end",
                  (nlohmann::json{{"path", path}, {"known", item.has_value()}, {"nameTaken", nameTakenLocally}}));
        if (item && item->type() == FileSystemItemType::file && !nameTakenLocally)
            if (auto deleted = deleteCloudItem(*item); !deleted)
                DKLogError("Removing a file removed while open from the cloud failed",
                           (nlohmann::json{{"path", path}, {"error", deleted.error().message}}));
        m_uploading->forgetRemoval(path);
    }
}

Status OrvaneFuse::deleteCloudFile(const FileSystemItem& item)
{
    if (auto deleted = m_c.filesystemManager.deleteItemAtPath(item.path()); !deleted)
        return deleted.error().domain == kPOSIXErrorDomain ? makeUnexpected(deleted.error()) : fail(EIO, deleted.error().message);
    (void)m_c.metadataDb.deleteItemAtPath(item.path(), MetadataUsageContext::deleting);
    if (m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->markDeletedAtPath(item.path(), item.creationDate());
    m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(item.path()));
    return {};
}

Status OrvaneFuse::moveLocalItem(const std::string& source, const std::string& destination, FuseMoveOptions options)
{
    const bool sourceUnwanted = isUnwantedItem(source);
    const bool destinationUnwanted = isUnwantedItem(destination);
    auto destinationItem = Unicode::equalIgnoringCase(source, destination) ? std::nullopt
                                                                    : storedItem(destination, MetadataUsageContext::renaming);
    if (destinationItem && destinationItem->type() == FileSystemItemType::folder)
        return fail(EISDIR, "A file cannot replace a folder");
    // Whether the file is uploading or left to its release is decided with no release of it under way.
    LocalRename rename(*this, source, destination);
    const bool uploading = m_uploading->isUploadInProgressAtPath(source);
    if (!sourceUnwanted && !destinationUnwanted) {
        // The cloud had no item of the file when the move was chosen, but an upload answered a moment ago
        // may be on its way to record one under the old name. Noted first, then asked again: an item
        // recorded before the note is the cloud's file, moved as one; one recorded after it goes to the new
        // name by the upload's own end.
        m_uploading->noteLocalRename(source, destination);
        if (auto recorded = storedItem(source, MetadataUsageContext::renaming); recorded && recorded->type() == FileSystemItemType::file) {
            rename.end();
            return moveCloudItem(source, destination, *recorded, options);
        }
    }
    const bool toBeCreated = isFileToBeCreated(source);
    bool openForWriting = false;
    {
        MutexLock lock(m_mutex);
        openForWriting = m_writers.contains(Unicode::lowercased(source));
    }
    if (auto moved = renameLocalCopy(source, destination, options, true); !moved)
        return moved;
    rename.moved();
    m_c.downloadedFilesDataProvider.moveDownloadedFileWithSource(source, destination);
    m_c.listingDataProvider.removeUploadForPath(source);
    setFileToBeCreated(source, false);
    if (destinationUnwanted) {
        // The temporary name stays local: nothing of the file goes to the cloud under either name, and
        // no upload (running or failed) keeps showing the old name. An upload sent whole, or one that
        // ended before the storage knew its item, may still leave the file in the cloud: the old name
        // stays hidden, as a cloud file's does when it takes a temporary name, until a newer item of
        // another user or a new file of ours takes the name.
        m_uploading->hideUploadWithPath(source);
        if (m_c.pathDeleteContainer) {
            // An ordinary name's hiding outlives a restart while the temporary copy exists; one kept for
            // a temporary name's copy follows the copy to its new temporary name.
            if (sourceUnwanted) {
                m_c.pathDeleteContainer->scheduleDeleteAtPath(source, secondsSince1970Now());
                m_c.pathDeleteContainer->temporaryCopyRenamed(source, destination);
            } else {
                m_c.pathDeleteContainer->hideUnderTemporaryName(source, secondsSince1970Now(), destination);
            }
        }
        m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(source));
        return {};
    }
    if (uploading)
        m_uploading->moveUpload(source, destination, FileSystemItemType::file);
    // Still open: its release hands it over under the new name.
    const bool leftToRelease = openForWriting && toBeCreated;
    if (leftToRelease)
        setFileToBeCreated(destination, true);
    rename.end();
    // The destination shows in its folder at once, before the cloud knows it.
    if (!destinationItem)
        if (auto parent = storedItem(CloudPath::parent(destination), MetadataUsageContext::renaming)) {
            auto child = parent->childItemWithName(CloudPath::lastComponent(destination), parent->groupID(), "",
                                                   FileSystemItemType::file, m_c.userName);
            std::error_code code;
            if (auto local = localCacheFolderPathFor(destination))
                child.setSize(std::filesystem::file_size(*local, code));
            m_c.listingDataProvider.insertUploadFileSystemItem(child, parent->path());
        }
    if (leftToRelease)
        return {};
    if (!uploading || sourceUnwanted) {
        if (!destinationItem)
            setFileToBeCreated(destination, true);
        handOverToUpload(destination, destinationItem ? std::optional<std::string>(destinationItem->entryID()) : std::nullopt);
    }
    return {};
}

Status OrvaneFuse::deleteCloudItem(const FileSystemItem& item)
{
    if (m_c.scheduleDelete) {
        // No cloud call here: the item stays stored until the cloud has deleted it. A removal the drive
        // could not record for its next start (a full disk) is not made.
        if (auto scheduled = m_c.scheduleDelete(item); !scheduled)
            return scheduled.error().domain == kPOSIXErrorDomain ? makeUnexpected(scheduled.error()) : fail(EIO, scheduled.error().message);
        return {};
    }
    if (auto deleted = m_c.filesystemManager.deleteItemAtPath(item.path()); !deleted)
        return deleted.error().domain == kPOSIXErrorDomain ? makeUnexpected(deleted.error()) : fail(EIO, deleted.error().message);
    (void)m_c.metadataDb.deleteItemAtPath(item.path(), MetadataUsageContext::deleting);
    if (m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->markDeletedAtPath(item.path(), item.creationDate());
    return {};
}

std::optional<FileSystemItem> OrvaneFuse::pendingDeletedItem(const std::string& path)
{
    if (!m_c.scheduleDelete || !isMarkedDeleted(path))
        return std::nullopt;
    auto local = localCacheFolderPathFor(path);
    std::error_code code;
    if (!local || std::filesystem::exists(std::filesystem::symlink_status(*local, code)))
        return std::nullopt;
    auto item = m_c.metadataDb.itemAtPath(path, MetadataUsageContext::deleting);
    return item ? std::optional<FileSystemItem>(*item) : std::nullopt;
}

Status OrvaneFuse::deletePendingCloudItem(const FileSystemItem& item)
{
    DKLogInfo("[FUSE] Deleting a removed item whose name is taken again", (nlohmann::json{{"path", item.path()}}));
    // The batched delete leaves it alone from now on.
    if (m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->unmarkPathDeleted(item.path());
    if (auto deleted = m_c.filesystemManager.deleteItemAtPath(item.path()); !deleted) {
        if (m_c.pathDeleteContainer)
            m_c.pathDeleteContainer->scheduleDeleteAtPath(item.path(), item.creationDate());
        return deleted.error().domain == kPOSIXErrorDomain ? makeUnexpected(deleted.error()) : fail(EIO, deleted.error().message);
    }
    (void)m_c.metadataDb.deleteItemAtPath(item.path(), MetadataUsageContext::deleting);
    m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(item.path()));
    return {};
}

Status OrvaneFuse::removeItemAtPath(const std::string& givenPath)
{
    NameChange change(*this);
    const std::string path = knownSpelling(givenPath);
    DKLogInfo("[FUSE] Remove item at path", (nlohmann::json{{"path", path}}));
    auto local = localCacheFolderPathFor(path);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    if (isHiddenRemovedName(CloudPath::lastComponent(path))) {
        // The last close of a file removed while open: the cloud file it was goes now, unless a new item
        // took its name meanwhile (a save that replaced an open document).
        std::optional<FileSystemItem> removedCloudFile;
        {
            MutexLock lock(m_mutex);
            if (auto found = m_hiddenCloudFiles.find(Unicode::lowercased(path)); found != m_hiddenCloudFiles.end()) {
                auto removed = m_removedWhileOpen.find(Unicode::lowercased(found->second.path()));
                if (removed != m_removedWhileOpen.end() && removed->second == found->first) {
                    removedCloudFile = found->second;
                    m_removedWhileOpen.erase(removed);
                }
                m_hiddenCloudFiles.erase(found);
            }
        }
        if (removedCloudFile) {
            if (auto deleted = deleteCloudFile(*removedCloudFile); !deleted)
                DKLogError("Removing a file removed while open from the cloud failed",
                           (nlohmann::json{{"path", removedCloudFile->path()}, {"error", deleted.error().message}}));
            m_uploading->forgetRemoval(removedCloudFile->path());
        }
    }
    auto item = storedItem(path, MetadataUsageContext::deleting);
    std::error_code code;
    const bool localExists = std::filesystem::exists(std::filesystem::symlink_status(*local, code));
    // Removed already and waiting for the batched deletes: the name is gone.
    if (item && m_c.scheduleDelete && !localExists && isMarkedDeleted(item->path()))
        item.reset();
    if (item && item->type() == FileSystemItemType::folder)
        return fail(EISDIR, "A folder is removed with rmdir");
    // The office programs save by removing and writing again: their removals skip the folder's rights
    // (Excel, PowerPoint, AutoCAD's backups), and only hide the file until its new version comes.
    const ApplicationChecker checker;
    const auto caller = item ? callerInformation() : std::nullopt;
    const bool officeSave = checker.isApplication(caller, ApplicationType::excel) ||
        checker.isApplication(caller, ApplicationType::powerPoint) ||
        (item &&
         checker.isApplication(caller, CloudPath::pathExtension(item->path()), ApplicationType::autoCAD));
    if (item && !isUnwantedItem(path) && !officeSave) {
        std::string description;
        if (!hasPermission(kDeletePermission, CloudPath::parent(item->path()), description)) {
            showAlert(Alert::lackOfPermissionsToRemove, item->path(), description);
            DKLogError("Removing item at path failed with permission error",
                       (nlohmann::json{{"path", item->path()}, {"permissionError", description}}));
            return fail(EACCES, "No permission to delete in the folder");
        }
    }
    if (item && m_c.scheduleDelete && m_c.pathDeleteContainer && checker.isMSApplication(caller)) {
        m_c.pathDeleteContainer->scheduleDeleteAtPath(item->path(), item->creationDate());
    } else if (item) {
        if (auto deleted = deleteCloudItem(*item); !deleted)
            return deleted;
        // A batched delete keeps the cached listing: the container hides the item, and the folder's other
        // names are answered without asking the cloud again.
        if (!m_c.scheduleDelete)
            m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(path));
    } else if (!localExists && !m_c.listingDataProvider.uploadFileSystemItemAtPath(path)) {
        return fail(ENOENT, "No item at " + path);
    }
    // Also without an upload in progress: a failure kept from before (a skipped file) ends with its file.
    m_uploading->removeUploadWithPath(path);
    m_c.listingDataProvider.removeUploadForPath(path);
    if (!item) {
        // An upload the cloud answered just before the removal reached the engine: the item it made is
        // ours and goes too, or it would show again (and stay in the cloud) after the name was removed.
        // One the removal came too late to stop is removed from the cloud by the engine when it answers;
        // until then the cloud may list it: the name stays gone meanwhile (until it is made again). The
        // cloud may make that entry after a fresh listing of the folder, which forgets the deleted marks:
        // the name is hidden as a pending one instead, which only a new item under the name ends (made
        // here again, or a later item of another user).
        auto landed = m_c.metadataDb.itemAtPath(path, MetadataUsageContext::deleting);
        if (landed && landed->type() == FileSystemItemType::file && !isMarkedDeleted(path)) {
            DKLogInfo("[FUSE] Deleting the upload of a removed file that ended as it was removed", (nlohmann::json{{"path", path}}));
            if (auto deleted = deleteCloudItem(*landed); !deleted)
                DKLogError("Removing the upload of a removed file failed", (nlohmann::json{{"path", path}, {"error", deleted.error().message}}));
        } else if (!landed && m_c.pathDeleteContainer && !isUnwantedItem(path)) {
            m_c.pathDeleteContainer->scheduleDeleteAtPath(path, secondsSince1970Now());
        }
    }
    m_c.downloadedFilesDataProvider.removeDownloadedFileWithPath(path);
    m_c.attributesDataProvider.clearComposedAttributesForPath(path);
    if (m_c.posixPermissionsProvider)
        m_c.posixPermissionsProvider->forgetChosenModes(path);
    setFileToBeCreated(path, false);
    if (localExists && ::unlink(local->c_str()) != 0 && errno != ENOENT)
        return fail(errno, "Removing the local copy failed");
    return {};
}

Status OrvaneFuse::removeDirectoryAtPath(const std::string& givenPath)
{
    NameChange change(*this);
    const std::string path = knownSpelling(givenPath);
    DKLogInfo("[FUSE] Remove directory at path", (nlohmann::json{{"path", path}}));
    auto local = localCacheFolderPathFor(path);
    if (!local || CloudPath::isRoot(path))
        return fail(EBUSY, "The root stays");
    auto item = storedItem(path, MetadataUsageContext::deleting);
    if (item && m_c.scheduleDelete && isMarkedDeleted(item->path()))
        item.reset();  // removed already and waiting for the batched deletes
    if (item && item->type() != FileSystemItemType::folder)
        return fail(ENOTDIR, "Not a folder");
    // A new file removed in the folder while the service held its upload's request: the service may carry
    // it out yet, and the entry it makes, listed in the folder until the removal has heard of it and
    // deleted it, would keep the folder. Waited for within the call's one time-out for the service; the
    // folder's listing is then asked afresh.
    if (m_uploading->hasRemovedUploadsAtOrBelowPath(path)) {
        const auto within = StorageCallDeadline::timeoutForNextRequest(m_c.filesystemManager.requestTimeout());
        DKLogInfo("[FUSE] Waiting for the removed uploads in the folder", (nlohmann::json{{"path", path}}));
        if (!m_uploading->waitForRemovedUploadsAtOrBelowPath(path, within.value_or(std::chrono::duration<double>::zero())))
            DKLogWarning("[FUSE] The removed uploads in the folder are not settled in time", (nlohmann::json{{"path", path}}));
        m_c.listingDataProvider.clearCacheForPath(path);
    }
    auto contents = contentsOfDirectoryAtPath(path);
    if (!contents)
        return makeUnexpected(contents.error());
    if (!contents->empty())
        return fail(ENOTEMPTY, "The folder is not empty");
    // Excel removes its own folders while saving.
    if (item && !isUnwantedItem(path) && !ApplicationChecker().isApplication(callerInformation(), ApplicationType::excel)) {
        std::string description;
        if (!hasPermission(kDeletePermission, item->path(), description)) {
            showAlert(Alert::lackOfPermissionsToRemove, item->path(), description);
            DKLogError("Removing directory failed", (nlohmann::json{{"path", item->path()}, {"error", description}}));
            return fail(EACCES, "No permission to delete the folder");
        }
    }
    if (item) {
        if (auto deleted = deleteCloudItem(*item); !deleted)
            return deleted;
        if (!m_c.scheduleDelete) {
            m_c.listingDataProvider.clearCacheForPath(CloudPath::parent(path));
            m_c.listingDataProvider.clearCacheForPath(path);
        }
        if (m_c.stopObservingAllPaths)
            m_c.stopObservingAllPaths(path);
        // The folder's items keep their copies in the trees of both local folders (see
        // moveLocalFolderTrees): an empty tree left behind would show as a program's local folder.
        if (!m_c.unwantedFolder.empty())
            for (const auto* root : {&m_c.cacheFolder, &m_c.unwantedFolder})
                if (auto tree = CachePaths::join(*root, path); tree && *tree != *local)
                    (void)CachePaths::remove(*root, *tree);
    }
    // The local copy's folder as it was found (the item is no longer the cloud's).
    return CachePaths::remove(CachePaths::isUnder(m_c.cacheFolder, *local) ? m_c.cacheFolder : localRootFor(path), *local);
}

Status OrvaneFuse::linkItemAtPath(const std::string& path, const std::string& otherPath)
{
    // The service keeps no hard links, and a second name made only in the local cache would never be
    // registered nor uploaded: it would read until the cache is cleaned and then be gone. Refused for
    // every file alike, as link(2) is where links are not supported; programs that save through link()
    // then take their rename() fallback, which the cloud follows.
    DKLogInfo("[FUSE] Refused a hard link: the cloud keeps none", (nlohmann::json{{"path", path}, {"linkPath", otherPath}}));
    return fail(EPERM, "Cloud files cannot be linked");
}

Status OrvaneFuse::createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath)
{
    NameChange change(*this);
    auto local = localCacheFolderPathFor(path);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    std::error_code code;
    if (std::filesystem::exists(std::filesystem::symlink_status(*local, code)) ||
        m_c.metadataDb.itemExistsAtPath(path, MetadataUsageContext::other))
        return fail(EEXIST, "The item exists");
    (void)CachePaths::ensureFolder(localRootFor(path), local->parent_path());
    if (::symlink(destinationPath.c_str(), local->c_str()) != 0)
        return fail(errno, "Creating the link failed");
    return {};
}

Expected<std::string> OrvaneFuse::destinationOfSymbolicLinkAtPath(const std::string& path)
{
    auto local = localCacheFolderPathFor(path);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    auto target = symbolicLinkDestination(local->string());
    if (!target) {
        const int code = target.error().code;
        return fail(code == ENOENT && m_c.metadataDb.itemExistsAtPath(path, MetadataUsageContext::other) ? EINVAL : code,
                    "Not a link");
    }
    return target;
}

Expected<std::filesystem::path> OrvaneFuse::xattrTarget(const std::string& givenPath, bool create)
{
    const std::string path = knownSpelling(givenPath);
    auto local = localCacheFolderPathFor(path);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    std::error_code code;
    if (std::filesystem::exists(std::filesystem::symlink_status(*local, code)))
        return *local;
    auto item = storedItem(path, MetadataUsageContext::attributes);
    if (!item)
        return fail(ENOENT, "No item at " + path);
    if (!create && isMarkedDeleted(path))
        return fail(ENOENT, "Deleted: " + path);  // hidden: deleted locally and not yet gone from the cloud
    if (!create)
        return fail(ENODATA, "No attributes kept for " + path);
    if (item->type() == FileSystemItemType::folder) {
        if (auto made = CachePaths::ensureFolder(localRootFor(path), *local); !made)
            return makeUnexpected(made.error());
        return *local;
    }
    addWriter(path);
    auto made = materializeLocalCopy(path, *item, std::nullopt);
    removeWriter(path);
    if (!made)
        return makeUnexpected(made.error());
    return *local;
}

std::optional<std::filesystem::path> OrvaneFuse::sampleAttributeFileFor(const std::string& path)
{
    if (!m_c.sampleAttributeFiles)
        return std::nullopt;
    return m_c.sampleAttributeFiles->sampleFileForExtension(CloudPath::pathExtension(path));
}

// When the local copy cannot be asked (a cloud file not downloaded yet, or a query that fails), the sample
// file of the same type answers for it; a cloud file that neither answers shows no attributes.
Expected<std::vector<std::string>> OrvaneFuse::extendedAttributesOfItemAtPath(const std::string& path)
{
    auto target = xattrTarget(path, false);
    std::optional<Error> failure;
    if (target) {
        auto names = userAttributeNames(*target);
        if (names)
            return names;
        failure = names.error();
    } else if (target.error().code != ENODATA) {
        return makeUnexpected(target.error());
    }
    if (auto sample = sampleAttributeFileFor(path))
        if (auto names = userAttributeNames(*sample))
            return names;
    if (!failure || m_c.metadataDb.itemExistsAtPath(path, MetadataUsageContext::fetchingExtendedAttributes))
        return std::vector<std::string>{};
    return makeUnexpected(*failure);
}

Expected<std::string> OrvaneFuse::valueOfExtendedAttribute(const std::string& name, const std::string& path, std::uint32_t)
{
    if (!isUserAttribute(name))
        return fail(ENODATA, "Only user attributes are kept");
    auto target = xattrTarget(path, false);
    std::optional<Error> failure;
    if (target) {
        // A local copy without the attribute answers so itself: what it lists is what it has.
        auto value = ExtendedAttributes::value(target->string(), name);
        if (value || value.error().code == ENODATA)
            return value;
        failure = value.error();
    } else if (target.error().code != ENODATA) {
        return makeUnexpected(target.error());
    }
    if (auto sample = sampleAttributeFileFor(path))
        if (auto value = ExtendedAttributes::value(sample->string(), name))
            return value;
    if (!failure || m_c.metadataDb.itemExistsAtPath(path, MetadataUsageContext::fetchingExtendedAttributes))
        return fail(ENODATA, "No such attribute");
    return makeUnexpected(*failure);
}

Status OrvaneFuse::setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                        std::uint32_t, FuseXattrOptions options)
{
    if (!isUserAttribute(name))
        return fail(EOPNOTSUPP, "Only user attributes are kept");
    auto target = xattrTarget(path, true);
    if (!target)
        return makeUnexpected(target.error());
    int flags = 0;
    if (static_cast<unsigned>(options) & static_cast<unsigned>(FuseXattrOptions::create))
        flags |= XATTR_CREATE;
    if (static_cast<unsigned>(options) & static_cast<unsigned>(FuseXattrOptions::replace))
        flags |= XATTR_REPLACE;
    if (::lsetxattr(target->c_str(), name.c_str(), value.data(), value.size(), flags) != 0)
        return fail(errno, "Setting the attribute failed");
    return {};
}

Status OrvaneFuse::removeExtendedAttribute(const std::string& name, const std::string& path)
{
    if (!isUserAttribute(name))
        return fail(ENODATA, "Only user attributes are kept");
    auto target = xattrTarget(path, false);
    if (!target)
        return makeUnexpected(target.error());
    if (::lremovexattr(target->c_str(), name.c_str()) != 0)
        return fail(errno, "Removing the attribute failed");
    return {};
}

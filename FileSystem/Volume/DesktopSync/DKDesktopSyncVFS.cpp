// Claims, path rules, and the operations on files, folders and links of the desktop-sync file system.
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFS.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "FileSystem/Volume/DesktopSync/DesktopSyncPaths.h"
#include "FileSystem/Volume/LockingWithinCall.h"
#include "FileSystem/Volume/VFS/DKCallerApplication.h"
#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "Platform/FUSE/GMUserFileSystem.h"
#include "Platform/FileSystem/SymbolicLink.h"

using namespace desktopsync;

namespace {

// The sync engine's metadata of a synced file ("com.orvane.metadata"); Linux keeps such names in the user
// namespace, where any process may write them.
constexpr const char* kOfflineMetadataAttribute = "user.com.orvane.metadata";
// A new offline file without a modification date is dated one second after 1970-01-01 00:00:00 UTC.
constexpr std::chrono::seconds kDefaultModificationDate{1};
// New local files of offline folders belong to the user alone.
constexpr mode_t kNewOfflineFileMode = 0600;
// Used when the request carries no permissions; the execute bit is what lets the owner enter the
// folder.
constexpr mode_t kNewLocalFolderMode = 0700;

// No pending uploads to bring over when no listing provider is wired.
class NoUploads final : public DKUploadedPathsProviding {
public:
    std::vector<std::string> uploadPathsForPath(const std::string&) override { return {}; }
    void removeUploadForPath(const std::string&) override {}
};

std::string applicationPathName(const std::optional<DKApplicationInformation>& application)
{
    return application ? CloudPath::lastComponent(application->applicationPath) : std::string();
}

}  // namespace

// Registration is a step of its own because the provider is handed a shared pointer to the object,
// which does not exist until the constructor has returned. The subscribed-paths provider is
// required: it is used here and in the constructor without a null check.
std::shared_ptr<DKDesktopSyncVFS> DKDesktopSyncVFS::create(Collaborators collaborators)
{
    std::shared_ptr<DKDesktopSyncVFS> vfs(new DKDesktopSyncVFS(std::move(collaborators)));
    vfs->m_c.subscribedPathsProvider->addDelegate(vfs);
    return vfs;
}

// The updater and the validator are built from m_c, so m_c has to stay declared before them in the
// class. The updater gets a provider in both cases, NoUploads standing in when no listing provider
// is wired.
DKDesktopSyncVFS::DKDesktopSyncVFS(Collaborators collaborators)
    : m_c(std::move(collaborators)),
      m_desktopSyncVFSFileUpdater(std::make_unique<DKDesktopSyncVFSFileUpdater>(
          m_c.commonCacheRoot, m_c.desktopSyncRoot,
          m_c.listingDataProvider ? std::static_pointer_cast<DKUploadedPathsProviding>(m_c.listingDataProvider)
                                  : std::make_shared<NoUploads>())),
      m_moveOriginValidator([subscribed = m_c.subscribedPathsProvider->subscribedPaths()](const std::string& path) {
          // The subscribed-paths object was fetched once, during construction; each validation
          // asks that same object and does not go back to the provider.
          return subscribed->isSubscribedPath(path);
      })
{
}

// Path rules.

bool DKDesktopSyncVFS::isUnwantedItem(const std::string& path)
{
    // The validator answers a value for a wanted path, so the absence of one is what marks the
    // item as unwanted.
    return !m_c.fileSystemUnwantedItemValidator->validatePath(path, path).has_value();
}

bool DKDesktopSyncVFS::isSubscribed(const std::string& path)
{
    return subscribedPaths().isSubscribedPath(path);
}

// Leading slashes are cut because the path operator / drops its left side when the right side is
// absolute: "/r" joined with "/a/b" would give "/a/b", while here it gives "/r/a/b". A path that
// is empty or only slashes answers the root itself.
std::filesystem::path DKDesktopSyncVFS::underRoot(const std::filesystem::path& root, const std::string& path) const
{
    std::size_t start = path.find_first_not_of('/');
    if (start == std::string::npos)
        return root;
    return root / path.substr(start);
}

// Picks the local tree an item lives in. The subscription is tested first, so an unwanted name
// that is also subscribed stays in the desktop-sync tree; swapping the two tests would move it to
// the unwanted tree. What is neither goes to the common cache.
std::filesystem::path DKDesktopSyncVFS::pathWithRoot(const std::string& path)
{
    if (isSubscribed(path))
        return underRoot(m_c.desktopSyncRoot, path);
    if (isUnwantedItem(path))
        return underRoot(m_c.unwantedRoot, path);
    return underRoot(m_c.commonCacheRoot, path);
}

// Without a monitor the drive counts as online. With one, switched-off syncing counts as offline
// even while a connection exists.
bool DKDesktopSyncVFS::isOffline()
{
    if (!m_c.connectionMonitor)
        return false;
    auto status = m_c.connectionMonitor();
    return !status.hasAnyConnection() || !status.isSyncEnabled();
}

std::optional<DKApplicationInformation> DKDesktopSyncVFS::applicationInformation()
{
    return callerApplication(m_c.applicationProvider.get(), m_c.currentProcess);
}

// Without policies no application is rejected, so each caller is treated as one that locks files.
bool DKDesktopSyncVFS::isRejectedToLock(const std::optional<DKApplicationInformation>& application)
{
    return m_c.applicationPolicies && m_c.applicationPolicies->isApplicationRejectedToLock(application);
}

// Without policies the answer is true, so a missing collaborator leads to an alert being shown
// rather than held back.
bool DKDesktopSyncVFS::shouldShowReadOnlyWindow(const std::optional<DKApplicationInformation>& application)
{
    return !m_c.applicationPolicies || m_c.applicationPolicies->shouldApplicationShowReadOnlyWindow(application);
}

// Showing the alert is optional, the refusal is not: the caller gets the same error when no
// presenter is wired. createFileAtPath also uses this for the alert alone and drops the error.
Error DKDesktopSyncVFS::refuseWithAlert(DKDesktopSyncAlert alert)
{
    if (m_c.calls.presentAlert)
        m_c.calls.presentAlert(alert);
    return refusal();
}

// The container is held weakly. Once it is gone, unmarking does nothing and isPathMarkedDeleted
// answers false.
void DKDesktopSyncVFS::unmarkPathDeleted(const std::string& path)
{
    if (auto container = m_c.pathDeleteContainer.lock())
        container->unmarkPathDeleted(path);
}

bool DKDesktopSyncVFS::isPathMarkedDeleted(const std::string& path)
{
    auto container = m_c.pathDeleteContainer.lock();
    return container && container->isPathMarkedDeleted(path);
}

void DKDesktopSyncVFS::logNoNetworkWarning(const char* callbackName, const std::string& path,
                                          const std::string& destination)
{
    DKLogWarning("Cannot perform action - internet is not reachable.",
                 (nlohmann::json{{"component", "DKDesktopSyncVFS"},
                                 {"callback name", callbackName},
                                 {"path", path},
                                 {"destination", destination}}));
}

std::optional<DKDesktopSyncVFS::OfflinePathMetadata> DKDesktopSyncVFS::offlinePathMetadata(const std::string& path)
{
    auto local = pathWithRoot(path);
    // A call with no buffer answers only the attribute's length. A missing attribute (-1) and an
    // empty one (0) both mean that there is no metadata.
    ssize_t size = ::getxattr(local.c_str(), kOfflineMetadataAttribute, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    // The attribute may change between the two calls. If it grew, this call fails and the answer
    // is none; if it shrank, the resize below cuts the unused zero bytes, which would otherwise
    // spoil the parse.
    size = ::getxattr(local.c_str(), kOfflineMetadataAttribute, value.data(), value.size());
    if (size <= 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // instead of throwing through the file-system call.
    auto json = nlohmann::json::parse(value, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        DKLogError("Getting file metadata from extended attributes failed",
                   (nlohmann::json{{"path", path}, {"error", "The metadata is not a JSON object."}}));
        return std::nullopt;
    }
    // Each id is taken only when it is a JSON string, independently of the other:
    // {"entry_id":"7","group_id":5} sets entryId to "7" and leaves groupId as it was constructed.
    OfflinePathMetadata metadata;
    if (auto found = json.find("entry_id"); found != json.end() && found->is_string())
        metadata.entryId = found->get<std::string>();
    if (auto found = json.find("group_id"); found != json.end() && found->is_string())
        metadata.groupId = found->get<std::string>();
    return metadata;
}

// Claims.

bool DKDesktopSyncVFS::executableForPath(const std::string& path)
{
    {
        // Known answers need only the shared lock, so lookups do not hold each other up. It is
        // released before m_mutex is taken below, which keeps the order m_mutex, then
        // m_claimsMutex.
        ReaderMutexLock lock(m_claimsMutex);
        if (auto found = m_localExecutableCache.find(path); found != m_localExecutableCache.end())
            return found->second;
    }
    // A subscribed path is claimed; otherwise a wanted path is not, and an unwanted item anywhere is, except
    // an item the cloud holds under such a name (the cloud side serves it as any cloud item) and the hidden
    // name of a file removed while open that the cloud side keeps (not in our folders).
    {
        // The answer is worked out and stored under one hold of m_mutex, so code that empties the
        // cache while holding m_mutex cannot have an older answer written in behind it.
        MutexLock lock(m_mutex);
        const bool subscribed = isSubscribed(path);
        if (subscribed || !isUnwantedItem(path)) {
            WriterMutexLock claims(m_claimsMutex);
            m_localExecutableCache[path] = subscribed;
            return subscribed;
        }
    }
    // Not kept: the answer follows what the cloud holds and what is made locally.
    if (m_c.isCloudItem && m_c.isCloudItem(path))
        return false;
    // Reached without either lock, for unwanted names the cloud does not hold. A name without the
    // hidden prefix is claimed without touching the disk, even if it does not exist yet, so it can
    // be created here; a hidden name is claimed only when our local tree has it.
    return !CloudPath::lastComponent(path).starts_with(kFuseHiddenPrefix) || pathExists(pathWithRoot(path));
}

std::size_t DKDesktopSyncVFS::cachedClaimsCount() const
{
    ReaderMutexLock lock(m_claimsMutex);
    return m_localExecutableCache.size();
}

// Takes m_claimsMutex itself, so the caller must not hold it already. A caller that needs m_mutex
// too takes that one first, as executableForPath does.
void DKDesktopSyncVFS::emptyClaimCacheLocked()
{
    WriterMutexLock claims(m_claimsMutex);
    m_localExecutableCache.clear();
}

// The optional is filled in each case: a missing item or a failing stat answers false, not none.
// Since stat follows links, a link to a folder counts as a folder.
std::optional<bool> DKDesktopSyncVFS::isDirectoryAtPath(const std::string& path)
{
    struct stat st{};
    return ::stat(pathWithRoot(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Files.

Expected<DKFuseDelegateProtocol::UserData> DKDesktopSyncVFS::createFileAtPath(const std::string& path,
                                                                             const FuseSetAttributes& attributes,
                                                                             int flags)
{
    auto application = applicationInformation();
    DKLogInfo("Creating file at path",
              (nlohmann::json{{"path", path},
                              {"atttributes", attributes.permissions ? std::to_string(*attributes.permissions) : ""},
                              {"flags", flags},
                              {"ApplicationInformation_name", desktopSyncApplicationName(application)},
                              {"ApplicationInformation_path", application ? application->applicationPath : ""},
                              {"ApplicationInformation_version", ""}}));
    bool wanted = !isUnwantedItem(path);
    FuseSetAttributes used = attributes;
    // The mask drops the file-type bits and keeps the permissions: 0100644 becomes 0644. Only
    // unwanted items keep this mode; a wanted file gets kNewOfflineFileMode below, whatever was
    // asked for.
    mode_t mode = static_cast<mode_t>(attributes.permissions.value_or(kNewOfflineFileMode) & 07777);
    if (wanted) {
        if (!DKFilenameValidation::fileNameValid(CloudPath::lastComponent(path)))
            return makeUnexpected(refuseWithAlert({.kind = DKDesktopSyncAlert::Kind::createFileItemNameCannotContain,
                                                   .path = path}));
        mode = kNewOfflineFileMode;
        if (!used.modificationDate)
            used.modificationDate = std::chrono::system_clock::time_point(kDefaultModificationDate);
    }
    auto local = pathWithRoot(path);
    if (!wanted) {
        // Unwanted items of cloud folders are the first in their folder of the unwanted-items tree.
        std::error_code ignored;
        // The error can be ignored because the open below fails, and reports it, when the folder
        // is still missing.
        std::filesystem::create_directories(local.parent_path(), ignored);
    }
    // There is no O_EXCL, so an existing file is emptied rather than refused. The umask trims the
    // mode given to open (0666 under umask 022 becomes 0644), and an existing file keeps its old
    // mode; the fchmod that follows sets the exact bits in both cases.
    int fd = ::open(local.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return lastError();
    ::fchmod(fd, mode);
    if (used.modificationDate) {
        // UTIME_OMIT leaves the access time alone. The dates are set after the truncation, which
        // would otherwise stamp the current time over them.
        timespec times[2] = {{0, UTIME_OMIT}, toTimespec(*used.modificationDate)};
        ::futimens(fd, times);
    }
    ::close(fd);

    // Done only once the file exists, so a create that failed above leaves the deletion mark in
    // place.
    unmarkPathDeleted(path);
    // The first descriptor was write-only and is closed; the open handed back needs both reading
    // and writing, hence a second open with mode 2.
    std::shared_ptr<FileHandle> handle = FileHandle::fileHandleForMode(2, local);
    if (!handle)
        return makeUnexpected(Error{});  // no error object: the host answers EIO
    auto userData = std::make_shared<DKVFSUserData>(handle, path, DKVFSType::desktopSync);
    userData->setFileDescriptor(handle->fileDescriptor());

    if (application && m_c.desktopSyncVFSLocking) {
        auto& locking = *m_c.desktopSyncVFSLocking;
        auto owner = locking.remoteFileLockOwnerAtPath(userData->filePath(), MissingLockFallback::assumeUnlocked);
        bool collaboration = locking.isFileCollaborationActiveAtPath(userData->filePath(), MissingLockFallback::assumeUnlocked);
        // This is a warning only: the file is already created and the call still succeeds. An
        // owner counts only where locking is enabled for the path, while collaboration counts by
        // itself, so an owner with locking off and no collaboration shows nothing.
        if (((owner && locking.isLockingEnabledForPath(path)) || collaboration) && shouldShowReadOnlyWindow(application))
            (void)refuseWithAlert({.kind = DKDesktopSyncAlert::Kind::createFileLockedFile,
                                   .path = path,
                                   .lockOwner = owner,
                                   .collaborationActive = collaboration});
    }
    return userData;
}

Expected<DKFuseDelegateProtocol::UserData> DKDesktopSyncVFS::openFileAtPath(const std::string& path, int mode)
{
    DKLogDebug("Desktop FS openFileAtPath", (nlohmann::json{{"Path", path}}));
    // O_ACCMODE strips the other flags, so O_RDWR | O_TRUNC is still seen as read-write. The
    // handle modes below are 0 for reading, 1 for writing and 2 for both.
    int accessMode = mode & O_ACCMODE;
    auto local = pathWithRoot(path);
    std::shared_ptr<FileHandle> handle =
        FileHandle::fileHandleForMode(accessMode == O_RDONLY ? 0 : accessMode == O_WRONLY ? 1 : 2, local);
    if (!handle)
        return makeUnexpected(refusal());
    // The kernel hands truncation on open to the file system.
    if ((mode & O_TRUNC) && accessMode != O_RDONLY && ::ftruncate(handle->fileDescriptor(), 0) != 0)
        return lastError();
    auto userData = std::make_shared<DKVFSUserData>(handle, path, DKVFSType::desktopSync);
    userData->setFileDescriptor(handle->fileDescriptor());

    auto application = applicationInformation();
    DKLogDebug("[OpenFiles] openFileAtPath",
               (nlohmann::json{{"Path", path},
                               {"handleID", userData->handleId()},
                               {"ApplicationInformation_name", desktopSyncApplicationName(application)},
                               {"ApplicationInformation_path", applicationPathName(application)},
                               {"ApplicationInformation_version", ""}}));
    // A rejected application's open is registered as well, but as a non-locking one: it adds to
    // the number of opens without holding back the unlock in releaseFileAtPath.
    bool rejected = isRejectedToLock(application);
    std::size_t count = 0;
    if (m_c.fileHandleProvider)
        count = m_c.fileHandleProvider->addFileHandleWithPath(userData->filePath(), userData->handleId(),
                                                              desktopSyncApplicationName(application), !rejected,
                                                              userData->entryId());
    // An unwanted item is registered but gets no metadata, lock or notification. Its opened path
    // stays unset too, which is what keeps releaseFileAtPath from reporting a close for an open
    // that was not reported.
    if (isUnwantedItem(path))
        return userData;

    if (auto metadata = offlinePathMetadata(path)) {
        userData->setEntryId(metadata->entryId);
        userData->setGroupId(metadata->groupId);
    }
    auto& synchronizationTimes = m_c.fileSynchronizationTimeProvider;
    // The count includes this open, so 1 means nobody else has the file open; a second handle
    // gives 2 and leaves the alert's state alone. Without a register the count stays 0 and the
    // alert is not enabled here.
    if (count == 1 && synchronizationTimes && synchronizationTimes->isFileClosedAtPath(userData->filePath()) &&
        m_c.lockingAlertsManager)
        m_c.lockingAlertsManager->enableAlert(userData->filePath());
    if (!rejected) {
        if (synchronizationTimes)
            synchronizationTimes->updateSynchronizationTimeForPath(userData->filePath());
        // The lock is requested only when no other user holds one. The open itself succeeds either
        // way, as the result of the request is not waited for.
        if (m_c.desktopSyncVFSLocking &&
            !m_c.desktopSyncVFSLocking->isFileLockedByOtherUserAtPath(userData->filePath(),
                                                                      MissingLockFallback::refreshAndFetch))
            m_c.desktopSyncVFSLocking->lockFileAtPath(userData->filePath(), userData, application);
    }
    // The presence of this path later tells releaseFileAtPath to report the close, and under which
    // name.
    userData->setOpenedFilePath(path);
    if (m_c.calls.fileOpened)
        m_c.calls.fileOpened(path, m_c.driveUUID, static_cast<std::int64_t>(userData->vfsType()),
                             desktopSyncApplicationName(application), [path](const Error& error) {
                                 DKLogError("OrvaneDrive not notified about opening a file.",
                                            (nlohmann::json{{"path", path}, {"error", error.message}}));
                             });
    return userData;
}

Expected<std::size_t> DKDesktopSyncVFS::readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                                       std::size_t size, off_t offset)
{
    auto data = localOpenData(userData);
    if (!data)
        return makeUnexpected(posixError(ENOENT));
    auto handle = data->fileHandle();
    if (!handle) {
        // An open made elsewhere: read through a handle of our own on the local copy.
        handle = FileHandle::fileHandleForMode(2, pathWithRoot(path));
        if (!handle)
            return makeUnexpected(posixError(ENOENT));
        // The open keeps the new handle, so later reads reuse it instead of opening the file
        // again.
        data->setFileHandle(handle);
        data->setFileDescriptor(handle->fileDescriptor());
        data->setFileWritten(false);
        data->setVfsType(DKVFSType::desktopSync);
    }

    auto application = applicationInformation();
    // If one of these fails (unknown caller, application rejected to lock, unwanted item, no
    // locking wired), the lock questions are skipped and only the bytes are read.
    if (application && !isRejectedToLock(application) && !isUnwantedItem(path) && m_c.desktopSyncVFSLocking) {
        auto& locking = *m_c.desktopSyncVFSLocking;
        std::string filePath = data->filePath();
        // No answer in time: the bytes are the local copy's all the same, and the read shows and locks
        // nothing (the question goes on, so a later read knows).
        if (auto state = lockStateForRead(filePath)) {
            const auto& owner = state->owner;
            const bool collaboration = state->collaborationActive;
            if ((owner && locking.isLockingEnabledForPath(filePath)) || collaboration) {
                if (m_c.lockingAlertsManager) {
                    // For an application that is not to see the read-only window, the file's alert
                    // is switched off instead of shown.
                    if (shouldShowReadOnlyWindow(application))
                        m_c.lockingAlertsManager->showOpenFileAlertForLockedFileAtPath(filePath, owner, collaboration);
                    else
                        m_c.lockingAlertsManager->disableAlert(filePath);
                }
            } else if (m_c.fileHandleProvider && !m_c.fileHandleProvider->isFileOpenedByLockingProcessWithPath(filePath)) {
                // No locking open is registered yet, as with a handle from createFileAtPath, which
                // registers none. Registering before the lock request makes the next read find a
                // locking process and skip this branch, so a run of reads does not request the
                // lock again each time.
                m_c.fileHandleProvider->addFileHandleWithPath(path, data->handleId(),
                                                              desktopSyncApplicationName(application), true,
                                                              data->entryId());
                locking.lockFileAtPath(filePath, data, application);
            }
        }
    }

    // Reached for locked files too: another user's lock leads to an alert but does not stop the
    // read.
    return readLocalOpenFile(userData, buffer, size, offset);
}

// Tries the cheap answer first, then asks the service. The caller must have checked that locking
// is wired, since it is dereferenced here unchecked.
std::optional<DKDesktopSyncLockState> DKDesktopSyncVFS::lockStateForRead(const std::string& filePath)
{
    auto locking = m_c.desktopSyncVFSLocking;
    if (auto known = locking->knownLockStateAtPath(filePath, MissingLockFallback::refreshAndFetch))
        return known;
    // The locking object and the path are captured by value because the question may still be
    // running after this function has given up waiting and returned.
    auto query = [locking, filePath] {
        return DKDesktopSyncLockState{
            locking->remoteFileLockOwnerAtPath(filePath, MissingLockFallback::refreshAndFetch),
            locking->isFileCollaborationActiveAtPath(filePath, MissingLockFallback::assumeUnlocked)};
    };
    auto manager = m_c.filesystemManager.lock();
    // With no manager to run the question against, it is asked on this thread, with no time limit.
    if (!manager)
        return query();
    StorageCallDeadline call;  // the kernel waits for this read, and the local copy needs no answer
    return askLockingWithinStorageCall<DKDesktopSyncLockState>(*m_lockQueries, *manager, filePath, std::move(query),
                                                               kLockQuestionWait);
}

Expected<std::size_t> DKDesktopSyncVFS::writeFileAtPath(const std::string&, const UserData& userData,
                                                        const char* buffer, std::size_t size, off_t offset)
{
    return writeLocalOpenFile(userData, buffer, size, offset);
}

void DKDesktopSyncVFS::releaseFileAtPath(const std::string& path, const UserData& userData)
{
    auto data = localOpenData(userData);
    if (!data)
        return;
    data->setFileHandle(nullptr);  // the last owner closes the descriptor
    // The open has to leave the register before the check for locking processes below; otherwise
    // it would find itself there and the unlock would be held back.
    if (m_c.fileHandleProvider)
        m_c.fileHandleProvider->removeFileHandleWithPath(data->filePath(), data->handleId());

    std::string filePath = data->filePath();
    // When the two spellings count as equal, the one recorded at open is used; otherwise the given
    // path stays. From here usedPath decides the unwanted check and the cache move, while filePath
    // keys the register and the lock.
    std::string usedPath = path;
    if (path != filePath) {
        if (DKSubscribedPaths::pathsEqual(path, filePath))
            usedPath = filePath;
        else
            DKLogDebug("Path mismatch when closing file",
                       (nlohmann::json{{"path", path}, {"userData.filePath", filePath}}));
    }

    auto application = applicationInformation();
    if (application && !isRejectedToLock(application) && !isUnwantedItem(usedPath) && m_c.fileSynchronizationTimeProvider)
        m_c.fileSynchronizationTimeProvider->updateSynchronizationTimeForPath(filePath);
    // The unlock waits for the last locking process: with two of them on the file, the first
    // release leaves a count of 1 and sends nothing, the second leaves 0 and unlocks. Without a
    // register, each release unlocks.
    if (m_c.desktopSyncVFSLocking &&
        !(m_c.fileHandleProvider && m_c.fileHandleProvider->isFileOpenedByLockingProcessWithPath(filePath)))
        m_c.desktopSyncVFSLocking->unlockFileAtPath(filePath, data, application);

    auto openedFilePath = data->openedFilePath();
    DKLogDebug("[OpenFiles] releaseFileAtPath",
               (nlohmann::json{{"Path", filePath},
                               {"OpenedFilePath", openedFilePath.value_or("")},
                               {"handleId", data->handleId()},
                               {"ApplicationInformation_name", desktopSyncApplicationName(application)},
                               {"ApplicationInformation_path", applicationPathName(application)},
                               {"ApplicationInformation_version", ""}}));
    if (openedFilePath && m_c.calls.fileClosed) {
        std::string opened = *openedFilePath;
        m_c.calls.fileClosed(opened, m_c.driveUUID, static_cast<std::int64_t>(data->vfsType()),
                             desktopSyncApplicationName(application), [opened](const Error& error) {
                                 DKLogError("OrvaneDrive not notified about closing file.",
                                            (nlohmann::json{{"path", opened}, {"error", error.message}}));
                             });
    }

    if (data->fileWritten()) {
        // Written through the cloud side: its cache copy replaces the local copy in one rename.
        auto cached = underRoot(m_c.commonCacheRoot, usedPath);
        // With no cache copy there is nothing to move and the local file stays as it is.
        if (pathExists(cached)) {
            std::error_code ignored;
            std::filesystem::rename(cached, pathWithRoot(usedPath), ignored);
        }
        data->setFileWritten(false);
    }
}

// Folders, removal, links.

Status DKDesktopSyncVFS::createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes)
{
    // The name rule binds wanted items only; an unwanted name is let through to be made locally.
    if (!isUnwantedItem(path) && !DKFilenameValidation::fileNameValid(CloudPath::lastComponent(path)))
        return makeUnexpected(
            refuseWithAlert({.kind = DKDesktopSyncAlert::Kind::createDirectoryItemNameCannotContain, .path = path}));
    unmarkPathDeleted(path);
    auto local = pathWithRoot(path);
    std::error_code ignored;
    std::filesystem::create_directories(local.parent_path(), ignored);
    mode_t mode = static_cast<mode_t>(attributes.permissions.value_or(kNewLocalFolderMode) & 07777);
    // A plain mkdir for the last component makes an existing folder an error (EEXIST), which
    // create_directories would pass over. The umask applies here: 0777 under umask 022 gives 0755.
    if (::mkdir(local.c_str(), mode) != 0)
        return lastError();
    return {};
}

Status DKDesktopSyncVFS::removeItemAtPath(const std::string& path)
{
    // Unlike the check in createFileAtPath, this one runs before anything is touched and does
    // refuse, whichever application is calling. Without locking wired the item is removed with no
    // question asked.
    if (m_c.desktopSyncVFSLocking) {
        auto& locking = *m_c.desktopSyncVFSLocking;
        auto owner = locking.remoteFileLockOwnerAtPath(path, MissingLockFallback::refreshAndFetch);
        bool collaboration = locking.isFileCollaborationActiveAtPath(path, MissingLockFallback::assumeUnlocked);
        if ((owner && locking.isLockingEnabledForPath(path)) || collaboration)
            return makeUnexpected(refuseWithAlert({.kind = DKDesktopSyncAlert::Kind::removeItemFileLocked,
                                                   .path = path,
                                                   .lockOwner = owner,
                                                   .collaborationActive = collaboration}));
    }
    return removeLocalItem(pathWithRoot(path));
}

Status DKDesktopSyncVFS::removeDirectoryAtPath(const std::string& path)
{
    if (m_c.redEventManager)
        m_c.redEventManager->stopObservingAllPaths(path);
    // rmdir takes only an empty folder; one with contents is left in place and answered with the
    // system's error.
    if (::rmdir(pathWithRoot(path).c_str()) != 0)
        return lastError();
    return {};
}

std::optional<Status> DKDesktopSyncVFS::removeDirectoryAtPathExtension(const std::string& path)
{
    if (subscribedPaths().isPathToSubscribedPath(path)) {
        // The desktop-sync root is named directly because pathWithRoot would choose another tree
        // for a path that is not subscribed itself. Unlike removeDirectoryAtPath, this removes the
        // folder with all its contents.
        auto local = underRoot(m_c.desktopSyncRoot, path);
        std::error_code ignored;
        if (std::filesystem::is_directory(local, ignored))
            std::filesystem::remove_all(local, ignored);
    }
    return Status{};
}

Status DKDesktopSyncVFS::linkItemAtPath(const std::string& path, const std::string& otherPath)
{
    // Each end is mapped to its own tree, so the two may lie under different roots; a hard link
    // cannot cross file systems, and the system's error is answered then.
    if (::link(pathWithRoot(path).c_str(), pathWithRoot(otherPath).c_str()) != 0)
        return lastError();
    return {};
}

Status DKDesktopSyncVFS::createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath)
{
    // Only the link's own location is mapped to a local tree. The destination is stored as given,
    // so a relative one is resolved from the folder holding the link.
    if (::symlink(destinationPath.c_str(), pathWithRoot(path).c_str()) != 0)
        return lastError();
    return {};
}

Expected<std::string> DKDesktopSyncVFS::destinationOfSymbolicLinkAtPath(const std::string& path)
{
    return symbolicLinkDestination(pathWithRoot(path).string());
}

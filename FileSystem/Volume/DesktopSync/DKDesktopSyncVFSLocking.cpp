/*
 * Gates the lock traffic of offline folders before it reaches the locking glue. Queries pass the
 * unwanted-item test, and in one case the locking switches, then go to the gateway; when a test
 * stops them they answer "not locked" without a call. Lock and unlock requests must also find the
 * network reachable, and are dropped when the gateway's scheduled and current lock state shows
 * nothing to do. Their outcome arrives later in callbacks that hold the object weakly, log through
 * completionParameters and, for locks, may notify the user.
 */
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFSLocking.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/FUSE/FuseTypes.h"

namespace {

constexpr const char* kOrigin = "offline";

}  // namespace

std::string desktopSyncApplicationName(const std::optional<DKApplicationInformation>& application)
{
    if (!application)
        return {};
    // An empty last component falls through to the bundle identifier, so an application known only
    // by its identifier still gets a name.
    if (auto name = CloudPath::lastComponent(application->applicationPath); !name.empty())
        return name;
    return application->bundleId.value_or(std::string());
}

// The unwanted-item validator is replaced when null because isUnwantedItem calls it without a
// test; the other pointers may stay null and are tested where they are used. The object must be
// owned by a shared_ptr: otherwise weak_from_this yields an empty pointer and the lock and unlock
// callbacks do nothing.
DKDesktopSyncVFSLocking::DKDesktopSyncVFSLocking(std::shared_ptr<DKDesktopSyncLockingGlue> lockingGateway,
                                                 bool lockingOnSyncFolders,
                                                 std::shared_ptr<DKLockingNotificationSending> notificationSender,
                                                 ConnectionStatusProvider connectionStatus,
                                                 std::shared_ptr<DKDesktopSyncLockingSettings> userInfo,
                                                 std::shared_ptr<DKDesktopSyncOpenFilesProtocol> fileHandleProvider,
                                                 std::shared_ptr<DKApplicationPoliciesProtocol> applicationPolicies,
                                                 std::shared_ptr<OVFileSystemUnwantedItemValidator> unwantedItemValidator)
    : m_lockingGateway(std::move(lockingGateway)), m_isLockingOnSyncFolders(lockingOnSyncFolders),
      m_lockingNotificationSender(std::move(notificationSender)), m_connectionStatus(std::move(connectionStatus)),
      m_userInfo(std::move(userInfo)), m_fileHandleProvider(std::move(fileHandleProvider)),
      m_applicationPolicies(std::move(applicationPolicies)),
      m_fileSystemUnwantedItemValidator(unwantedItemValidator ? std::move(unwantedItemValidator)
                                                              : std::make_shared<DKFilesystemUnwantedItemValidator>())
{
}

bool DKDesktopSyncVFSLocking::isLockingEnabledForPath(const std::string& path)
{
    // Without settings locking counts as disabled, so a null m_userInfo turns off lock and unlock
    // requests as well.
    if (!m_userInfo || !m_userInfo->isLockingEnabledForPath(path))
        return false;
    if (m_userInfo->isOfflineLockingDisabled())
        return false;
    return m_isLockingOnSyncFolders;
}

bool DKDesktopSyncVFSLocking::isUnwantedItem(const std::string& path)
{
    if (!m_fileSystemUnwantedItemValidator->validatePath(path, path))
        return true;
    // FUSE gives a file removed while open such a name until its last handle closes, so it must
    // not gain a cloud lock of its own.
    return CloudPath::lastComponent(path).starts_with(kFuseHiddenPrefix);
}

bool DKDesktopSyncVFSLocking::networkReachable()
{
    // With no status provider the network counts as reachable, so requests go out and any failure
    // shows up in their completion.
    if (!m_connectionStatus)
        return true;
    // One snapshot serves both tests, so they cannot mix two different moments.
    auto status = m_connectionStatus();
    return status.hasInternetConnection() && status.hasCloudConnection();
}

std::optional<OVFileLockOwner> DKDesktopSyncVFSLocking::remoteFileLockOwnerAtPath(const std::string& path,
                                                                                 MissingLockFallback fallback)
{
    // The locking switches are left out on purpose of the answer: moveItemAtPath, for one,
    // combines the owner with isLockingEnabledForPath itself.
    if (isUnwantedItem(path) || !m_lockingGateway)
        return std::nullopt;
    auto owner = m_lockingGateway->remoteFileLockOwner(path, fallback);
    if (owner)
        DKLogDebug("File is locked - remote file lock owner",
                   (nlohmann::json{{"path", path}, {"ownerID", owner->id}, {"firstName", owner->firstName},
                                   {"lastName", owner->lastName}, {"origin", kOrigin}}));
    return owner;
}

bool DKDesktopSyncVFSLocking::isFileLockedByOtherUserAtPath(const std::string& path, MissingLockFallback fallback,
                                                           bool skipCacheValidation)
{
    // Unlike remoteFileLockOwnerAtPath, this answers false when locking is switched off for the
    // path, even if another user holds the lock in the cloud.
    if (!isLockingEnabledForPath(path)) {
        DKLogDebug("Locking in sync folders is disabled - File is unlocked",
                   (nlohmann::json{{"path", path}, {"origin", kOrigin}}));
        return false;
    }
    if (isUnwantedItem(path) || !m_lockingGateway)
        return false;
    bool locked = m_lockingGateway->isFileLockedByOtherUser(
        path, fallback, skipCacheValidation ? CacheValidation::skip : CacheValidation::check);
    DKLogDebug(std::string("File is ") + (locked ? "locked" : "unlocked") + " by other user",
               (nlohmann::json{{"path", path}, {"origin", kOrigin}}));
    return locked;
}

bool DKDesktopSyncVFSLocking::isFileCollaborationActiveAtPath(const std::string& path, MissingLockFallback fallback)
{
    if (isUnwantedItem(path) || !m_lockingGateway)
        return false;
    return m_lockingGateway->isFileCollaborationActive(path, fallback);
}

std::optional<DKDesktopSyncLockState> DKDesktopSyncVFSLocking::knownLockStateAtPath(const std::string& path,
                                                                                  MissingLockFallback fallback)
{
    // An empty state is a definite answer, "no owner, no collaboration". Returning nullopt here
    // would instead tell the caller that the service has to be asked.
    if (isUnwantedItem(path) || !m_lockingGateway)
        return DKDesktopSyncLockState{};
    return m_lockingGateway->knownLockState(path, fallback);
}

bool DKDesktopSyncVFSLocking::isFileLockedByOtherUserAtPath(const std::string& path, int fallback,
                                                           bool skipCacheValidation)
{
    // The cast selects the MissingLockFallback overload; passing the plain int would call this
    // same method again without end. The integer must be the value of one of the enumerators,
    // since the cast does not check it.
    return isFileLockedByOtherUserAtPath(path, static_cast<MissingLockFallback>(fallback), skipCacheValidation);
}

bool DKDesktopSyncVFSLocking::isFileCollaborationActiveAtPath(const std::string& path, int fallback)
{
    return isFileCollaborationActiveAtPath(path, static_cast<MissingLockFallback>(fallback));
}

// Called from the completions, so the process count is the one at the time the request finished,
// not when it was made.
nlohmann::json DKDesktopSyncVFSLocking::completionParameters(const std::string& path,
                                                             const std::shared_ptr<DKVFSUserData>& userData,
                                                             const std::optional<DKApplicationInformation>& application)
{
    std::size_t lockingProcesses = m_fileHandleProvider ? m_fileHandleProvider->lockingProcessesCountWithPath(path) : 0;
    // Each entry must stay a pair that starts with a string: otherwise nlohmann::json builds an
    // array, and adding "error" by key in the completions would throw.
    return nlohmann::json{
        {"path", path},
        {"appName", desktopSyncApplicationName(application)},
        {"appPath", application ? CloudPath::lastComponent(application->applicationPath) : std::string()},
        {"appVersion", ""},
        {"handleId", userData ? userData->handleId() : std::string()},
        {"lockingProcessesCount", lockingProcesses},
        {"origin", kOrigin}};
}

void DKDesktopSyncVFSLocking::lockFileAtPath(const std::string& path, const std::shared_ptr<DKVFSUserData>& userData,
                                             const std::optional<DKApplicationInformation>& application)
{
    // The null test of the gateway must come before the calls below, which use it unchecked.
    if (!isLockingEnabledForPath(path) || isUnwantedItem(path) || !networkReachable() || !m_lockingGateway)
        return;
    bool lockScheduled = m_lockingGateway->isFileLockScheduled(path);
    bool unlockScheduled = m_lockingGateway->isFileUnlockScheduled(path);
    bool lockedByMe = m_lockingGateway->isFileLockedByCurrentUser(path, MissingLockFallback::refreshAndFetch);
    // Covers a file reopened while its unlock is pending: the lock is still ours but about to go,
    // so it is requested again if a locking process has the file open. Without a register of opens
    // this is never the case.
    bool lockAgain = lockedByMe && unlockScheduled && m_fileHandleProvider &&
                     m_fileHandleProvider->isFileOpenedByLockingProcessWithPath(path);
    // For example, locked by me with no unlock scheduled gives lockAgain = false and returns;
    // locked by me, unlock scheduled and file open gives lockAgain = true and goes on. A lock
    // already scheduled returns in either case.
    if (lockScheduled || (lockedByMe && !lockAgain))
        return;

    bool showReadOnly = m_applicationPolicies ? m_applicationPolicies->shouldApplicationShowReadOnlyWindow(application)
                                              : true;
    // The gateway receives both handlers, so they hold this object weakly: a strong reference
    // would keep it alive for as long as they are kept.
    std::weak_ptr<DKDesktopSyncVFSLocking> weakSelf = weak_from_this();
    // The policy answer is captured now, so the expiry warning follows the application that asked
    // for the lock, whatever opens the file later.
    auto expiration = [weakSelf, showReadOnly](const std::string& expiredPath) {
        auto self = weakSelf.lock();
        if (self && showReadOnly && self->m_lockingNotificationSender)
            self->m_lockingNotificationSender->sendLockExpired(expiredPath);
    };
    // Path, user data and application are captured by value because the completion can run after
    // this method has returned.
    auto completion = [weakSelf, path, userData, application](bool success, std::optional<OVFileLockOwner> owner,
                                                               std::optional<Error> error) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto parameters = self->completionParameters(path, userData, application);
        if (success) {
            DKLogDebug("Locking file succeed", parameters);
            return;
        }
        parameters["error"] = error ? error->message : std::string();
        DKLogWarning("Locking file failed", parameters);
        // Only a failure that names an owner is shown to the user as "already locked"; other
        // failures are just logged.
        if (owner && self->m_lockingNotificationSender)
            self->m_lockingNotificationSender->sendFileAlreadyLocked(path, *owner);
    };
    m_lockingGateway->lockFile(path, std::move(expiration), std::move(completion));
}

void DKDesktopSyncVFSLocking::unlockFileAtPath(const std::string& path, const std::shared_ptr<DKVFSUserData>& userData,
                                               const std::optional<DKApplicationInformation>& application)
{
    if (isUnwantedItem(path) || !isLockingEnabledForPath(path) || !networkReachable() || !m_lockingGateway)
        return;
    bool lockScheduled = m_lockingGateway->isFileLockScheduled(path);
    bool unlockScheduled = m_lockingGateway->isFileUnlockScheduled(path);
    bool lockedByMe = m_lockingGateway->isFileLockedByCurrentUser(path, MissingLockFallback::assumeUnlocked);
    // A lock still scheduled counts as something to undo: lockedByMe = false with lockScheduled =
    // true goes on to unlock, so a file closed before its lock arrives does not stay locked. With
    // both false, or an unlock already scheduled, nothing is sent.
    if (unlockScheduled || !(lockedByMe || lockScheduled))
        return;
    std::weak_ptr<DKDesktopSyncVFSLocking> weakSelf = weak_from_this();
    // The result is only logged; a failed unlock sends no notification and is not tried again
    // here.
    m_lockingGateway->unlockFile(path, [weakSelf, path, userData, application](bool success, std::optional<Error> error) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto parameters = self->completionParameters(path, userData, application);
        if (success) {
            DKLogDebug("Unlocking file succeed", parameters);
            return;
        }
        parameters["error"] = error ? error->message : std::string();
        DKLogWarning("Unlocking file failed", parameters);
    });
}

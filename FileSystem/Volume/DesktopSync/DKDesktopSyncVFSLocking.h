// The locking side of the desktop-sync file system: whether a file in an offline folder is locked by
// another user or being co-edited, and locking a file in the cloud while a locking application has it
// open (unlocking when it lets go). It adds the rules of offline folders to the locking glue: locking
// there can be switched off per drive and by the cloud configuration, unwanted items are never locked,
// and nothing is sent while the cloud cannot be reached. Every log line carries "origin" = "offline".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Volume/DesktopSync/DKDesktopSyncCollaborators.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncOpenFiles.h"
#include "FileSystem/Transfers/DaemonConnectionStatus.h"
#include "FileSystem/Volume/VFS/DKPosixPermissionsProviderFactory.h"
#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"

// Thread-safe: all methods (immutable after construction, no lock of its own). Queries block the calling
// thread until the locking glue answers; lock and unlock completions and the expiration handler run on the
// locking engine's threads and touch only the logger, the register of opens and the notification sender.
class DKDesktopSyncVFSLocking : public DKDesktopSyncLockingQueries,
                                public std::enable_shared_from_this<DKDesktopSyncVFSLocking> {
public:
    using ConnectionStatusProvider = std::function<DaemonConnectionStatus()>;

    // `lockingOnSyncFolders`: the drive's switch for locking in offline folders. `unwantedItemValidator`:
    // an instance of its own (null: a new one). `notificationSender` and `applicationPolicies` may be null
    // (no notifications; every application may lock and gets the read-only warning).
    DKDesktopSyncVFSLocking(std::shared_ptr<DKDesktopSyncLockingGlue> lockingGateway, bool lockingOnSyncFolders,
                            std::shared_ptr<DKLockingNotificationSending> notificationSender,
                            ConnectionStatusProvider connectionStatus,
                            std::shared_ptr<DKDesktopSyncLockingSettings> userInfo,
                            std::shared_ptr<DKDesktopSyncOpenFilesProtocol> fileHandleProvider,
                            std::shared_ptr<DKApplicationPoliciesProtocol> applicationPolicies,
                            std::shared_ptr<OVFileSystemUnwantedItemValidator> unwantedItemValidator = nullptr);

    // The user enables locking for the path, the cloud configuration does not disable offline locking and
    // the drive's switch is on.
    bool isLockingEnabledForPath(const std::string& path);
    // Rejected by the validator, or a name beginning ".fuse_hidden".
    bool isUnwantedItem(const std::string& path);
    // Both an internet and a cloud connection.
    bool networkReachable();

    // The owner when another user holds the lock (whatever the locking switches say); none for unwanted items.
    std::optional<OVFileLockOwner> remoteFileLockOwnerAtPath(const std::string& path, MissingLockFallback fallback);
    bool isFileLockedByOtherUserAtPath(const std::string& path, MissingLockFallback fallback, bool skipCacheValidation);
    bool isFileLockedByOtherUserAtPath(const std::string& path, MissingLockFallback fallback)
    {
        return isFileLockedByOtherUserAtPath(path, fallback, false);
    }
    bool isFileCollaborationActiveAtPath(const std::string& path, MissingLockFallback fallback);
    // Never asks the service nor waits: what remoteFileLockOwnerAtPath(path, fallback) and
    // isFileCollaborationActiveAtPath(path, assumeUnlocked) would answer now, when the engine has the
    // file's state; none when they would have to ask the service.
    std::optional<DKDesktopSyncLockState> knownLockStateAtPath(const std::string& path, MissingLockFallback fallback);

    // May start a lock request (open and read of a locking application).
    void lockFileAtPath(const std::string& path, const std::shared_ptr<DKVFSUserData>& userData,
                        const std::optional<DKApplicationInformation>& application);
    // May start an unlock request (release).
    void unlockFileAtPath(const std::string& path, const std::shared_ptr<DKVFSUserData>& userData,
                          const std::optional<DKApplicationInformation>& application);

    // The permission provider's questions (fallbacks as plain integers).
    bool isFileLockedByOtherUserAtPath(const std::string& path, int fallback, bool skipCacheValidation) override;
    bool isFileCollaborationActiveAtPath(const std::string& path, int fallback) override;

    const std::shared_ptr<DKApplicationPoliciesProtocol>& applicationPolicies() const { return m_applicationPolicies; }

private:
    nlohmann::json completionParameters(const std::string& path, const std::shared_ptr<DKVFSUserData>& userData,
                                        const std::optional<DKApplicationInformation>& application);

    // Set once in the constructor.
    const std::shared_ptr<DKDesktopSyncLockingGlue> m_lockingGateway;
    const bool m_isLockingOnSyncFolders;
    const std::shared_ptr<DKLockingNotificationSending> m_lockingNotificationSender;
    const ConnectionStatusProvider m_connectionStatus;
    const std::shared_ptr<DKDesktopSyncLockingSettings> m_userInfo;
    const std::shared_ptr<DKDesktopSyncOpenFilesProtocol> m_fileHandleProvider;
    const std::shared_ptr<DKApplicationPoliciesProtocol> m_applicationPolicies;
    const std::shared_ptr<OVFileSystemUnwantedItemValidator> m_fileSystemUnwantedItemValidator;
};

// The application's name as the register of opens and the notifications name it: the last component of
// its path, else its bundle identifier, else empty.
std::string desktopSyncApplicationName(const std::optional<DKApplicationInformation>& application);

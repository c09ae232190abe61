// What the desktop-sync file system needs of the rest of the daemon, each behind the narrowest interface
// that the desktop-sync code calls: the locking glue, the drive's locking settings, the lock
// notifications, the application policies, the listing provider's excluded names, the cloud rename, the
// cloud-event manager, the alerts, the application's open/close notifications and analytics. The mount
// code fills them over the daemon's real components (see DesktopSyncFileSystemFactory.h); tests fill them
// with small in-memory versions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem/Transfers/Locking/MissingLockFallback.h"
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "FileSystem/Volume/Applications/DKApplicationPoliciesProtocol.h"
#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "FileSystem/Volume/VFS/DKDesktopSyncVFSFileUpdater.h"
#include "Platform/Error.h"

// A file's lock as a read sees it: the other user who holds it, and whether the file is edited together.
struct DKDesktopSyncLockState {
    std::optional<OVFileLockOwner> owner;
    bool collaborationActive = false;
};

// The locking glue's calls that desktop-sync locking makes (the daemon's OVLockingGateway answers them).
// Thread-safe: all methods. Queries block the calling thread until the glue answers; lock and unlock
// complete later on the locking engine's threads.
class DKDesktopSyncLockingGlue {
public:
    virtual ~DKDesktopSyncLockingGlue() = default;
    // Never asks the service nor waits: what remoteFileLockOwner(path, fallback) and
    // isFileCollaborationActive(path, assumeUnlocked) would answer now, when the engine has the file's
    // state; none when they would have to ask the service. The default knows nothing.
    virtual std::optional<DKDesktopSyncLockState> knownLockState(const std::string& path, MissingLockFallback fallback)
    {
        (void)path;
        (void)fallback;
        return std::nullopt;
    }
    virtual std::optional<OVFileLockOwner> remoteFileLockOwner(const std::string& path, MissingLockFallback fallback) = 0;
    virtual bool isFileLockedByOtherUser(const std::string& path, MissingLockFallback fallback,
                                         CacheValidation validation) = 0;
    virtual bool isFileLockedByCurrentUser(const std::string& path, MissingLockFallback fallback) = 0;
    virtual bool isFileCollaborationActive(const std::string& path, MissingLockFallback fallback) = 0;
    virtual bool isFileLockScheduled(const std::string& path) = 0;
    virtual bool isFileUnlockScheduled(const std::string& path) = 0;
    virtual void lockFile(const std::string& path, OVLockingGateway::ExpirationHandler expirationHandler,
                          OVLockingGateway::LockCompletion completion) = 0;
    virtual void unlockFile(const std::string& path, OVLockingGateway::UnlockCompletion completion) = 0;
};

// The current user's locking switches. Thread-safe: all methods.
class DKDesktopSyncLockingSettings {
public:
    virtual ~DKDesktopSyncLockingSettings() = default;
    // The user enables locking for the path (the account's per-path switch).
    virtual bool isLockingEnabledForPath(const std::string& path) = 0;
    // The cloud configuration sets "disableOfflineLocking" to a true value.
    virtual bool isOfflineLockingDisabled() = 0;
};

// The user notifications about locks. Thread-safe: called from the locking engine's threads.
class DKLockingNotificationSending {
public:
    virtual ~DKLockingNotificationSending() = default;
    // A lock this user held on the path expired.
    virtual void sendLockExpired(const std::string& path) = 0;
    // Another user holds the lock the daemon asked for.
    virtual void sendFileAlreadyLocked(const std::string& path, const OVFileLockOwner& owner) = 0;
};

// The listing data provider's part in desktop-sync listings: the pending uploads of a folder (for the
// file updater) and the cloud names of a folder's excluded children. Thread-safe: all methods.
class DKDesktopSyncListingProviding : public DKUploadedPathsProviding {
public:
    // The names of the folder's cloud items that are excluded from the offline copy; empty when unknown.
    virtual std::vector<std::string> excludedContentsOfDirectoryAtPath(const std::string& path) = 0;
};

// The cloud-event manager's part. Thread-safe: all methods.
class DKDesktopSyncEventManaging {
public:
    virtual ~DKDesktopSyncEventManaging() = default;
    // Stops following the folder and everything under it (it was moved or removed).
    virtual void stopObservingAllPaths(const std::string& path) = 0;
    // An item missing locally: true when the path was one of the event manager's own signals, whose
    // missing attributes are no error.
    virtual bool handleREDEvent(const std::string& path) = 0;
};

// The alerts the desktop-sync file system shows; one value per alert, built by the alerts factory.
struct DKDesktopSyncAlert {
    enum class Kind {
        createFileItemNameCannotContain,     // path
        createFileLockedFile,                // path, lockOwner, collaborationActive
        createDirectoryItemNameCannotContain,  // path
        removeItemFileLocked,                // path, lockOwner, collaborationActive
        removeItemLackOfPermissions,         // path
        offlineCannotMoveBetweenFolders,     // (no path)
        offlineCannotMoveToExcludedPath,     // path, destination
        moveItemFileLocked,                  // path, rename, lockOwner, collaborationActive
        moveItemUnableToMove,                // path, description, rename
    };
    Kind kind = Kind::offlineCannotMoveBetweenFolders;
    std::string path{};
    std::string destination{};
    std::optional<OVFileLockOwner> lockOwner{};
    bool collaborationActive = false;
    bool rename = false;
    std::string description{};
};

// The plain calls of the rest of the daemon, each optional (empty: not wired, nothing happens).
struct DKDesktopSyncCalls {
    // Builds and shows an alert through the presentation handler. Called on the file-system thread.
    std::function<void(const DKDesktopSyncAlert& alert)> presentAlert;
    // Renames an item in the cloud ("renameItem:toDestination:"), synchronously on the calling thread.
    std::function<Status(const std::string& source, const std::string& destination)> renameItemInCloud;
    // The application's "drives_file_opened" / "drives_file_closed": path, drive UUID, file-system type,
    // application name, and the failure to report (called at most once, on any thread).
    using FileNotification = std::function<void(const std::string& path, const std::string& driveId, std::int64_t vfsType,
                                                const std::string& appName, std::function<void(const Error&)> failure)>;
    FileNotification fileOpened;
    FileNotification fileClosed;
    // The analytics event of a renamed excluded path (drive UUID, source, destination).
    std::function<void(const std::string& driveId, const std::string& source, const std::string& destination)>
        fireRenamingExcludedPathEvent;
};

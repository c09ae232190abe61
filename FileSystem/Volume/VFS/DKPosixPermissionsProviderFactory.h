// Builds the two POSIX permissions providers of the daemon: the desktop-sync file system's, driven by its
// locking, and the cloud file system's, driven by the item's metadata, its lock, co-editing and the
// user's rights in the folder. Both are built once by the mount code and live as long as their file system.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Volume/VFS/DKPosixPermissionsProvider.h"

// The checks the permission blocks ask; each is implemented by the component that owns the answer
// (locking, metadata, permission data, validator). All are thread-safe and read local state.
class DKDesktopSyncLockingQueries {
public:
    virtual ~DKDesktopSyncLockingQueries() = default;
    virtual bool isFileLockedByOtherUserAtPath(const std::string& path, int fallback, bool skipCacheValidation) = 0;
    virtual bool isFileCollaborationActiveAtPath(const std::string& path, int fallback) = 0;
};

class DKCloudPermissionQueries {
public:
    struct MetadataItem {
        int itemType = 0;  // 0 file, 1 folder
        std::string entryId;
    };
    virtual ~DKCloudPermissionQueries() = default;
    // False when the unwanted-item validator rejects the path.
    virtual bool isWantedPath(const std::string& path) = 0;
    virtual std::optional<MetadataItem> itemAtPath(const std::string& path) = 0;
    virtual bool isLockingEnabledForPath(const std::string& path) = 0;
    virtual bool isFileLockedByOtherUserWithPath(const std::string& path, int fallback, bool skipCacheValidation) = 0;
    virtual bool isFileCollaborationActiveWithPath(const std::string& path, int fallback) = 0;
    // Whether the drive's user has the write right (bit 2) in the folder; false when it cannot be told.
    virtual bool hasWritePermissionInFolder(const std::string& folderPath) = 0;
};

class DKPosixPermissionsProviderFactory {
public:
    // Local items of the desktop-sync side: a folder is 0741, else 0541 while another user holds it (lock
    // or co-editing); a file 0640 or 0440, with the owner's execute bit only when its local copy has it.
    static std::shared_ptr<DKPosixPermissionsProvider> providerWithDesktopSyncVFSLocking(
        std::shared_ptr<DKDesktopSyncLockingQueries> locking);
    // Cloud items: a folder is 0741 when the user may write in it, else 0541; a file is 0640 when the user
    // may write in its folder and nobody else holds it (lock or co-editing), else 0440. Unwanted items are
    // always writable. (Why folders and files differ here: see the source.)
    static std::shared_ptr<DKPosixPermissionsProvider> providerWithCloudQueries(
        std::shared_ptr<DKCloudPermissionQueries> queries);
};

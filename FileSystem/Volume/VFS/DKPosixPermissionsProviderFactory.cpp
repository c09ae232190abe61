#include "FileSystem/Volume/VFS/DKPosixPermissionsProviderFactory.h"

#include <sys/stat.h>

#include "Common/CloudPath/CloudPath.h"

namespace {

// The cloud provider's modes on Linux, all in this one place. The volume is mounted with
// "default_permissions", so the kernel itself checks these bits before a request reaches the file system
// (the file system checks the cloud's rights again for every caller, the owner's capabilities included):
// - the kernel lets a caller create, remove or rename an item only in a folder whose write bit it has, so a
//   folder shows whether the user may write in the folder itself (0741, else 0541): the right in its
//   parent folder would let the kernel pass creations the cloud refuses, and refuse those it allows;
// - no cloud file is a program, and an execute bit would offer every document to be run: files show the
//   owner's read and write bits without execute (0600, read-only 0400), group read, and nothing for others
//   (0640 or 0440 in all). The desktop-sync provider follows the same rule for its files (0640 or 0440)
//   and folders (0741 or 0541).
std::string cloudFolderGoverningWrites(const std::string& path, bool folder)
{
    return folder ? path : CloudPath::parent(path);
}

std::uint32_t cloudOwnerBits(bool folder, bool writable)
{
    const std::uint32_t bits = writable ? DKPosixPermissionsProvider::kOwnerReadWrite : DKPosixPermissionsProvider::kOwnerReadOnly;
    return folder ? bits : bits & ~static_cast<std::uint32_t>(S_IXUSR);
}

std::optional<std::uint32_t> cloudOtherBits(bool folder)
{
    if (!folder)
        return std::nullopt;
    return DKPosixPermissionsProvider::kOtherSearch;
}

// The desktop-sync side's items are local files and folders: the same rule, except that a local file
// keeps the owner's execute bit when it has one (a program synced as such), since only then was it given.
std::uint32_t localOwnerBits(const FuseItemAttributes& attributes, bool writable)
{
    const bool folder = attributes.type == FuseItemType::directory;
    return cloudOwnerBits(folder, writable) | (folder ? 0u : attributes.permissions & S_IXUSR);
}

}  // namespace

std::shared_ptr<DKPosixPermissionsProvider> DKPosixPermissionsProviderFactory::providerWithDesktopSyncVFSLocking(
    std::shared_ptr<DKDesktopSyncLockingQueries> locking)
{
    constexpr int kMissingLockFallback = 2;
    auto owner = [locking](const std::string& path, const FuseItemAttributes& attributes) -> std::optional<std::uint32_t> {
        if (locking->isFileLockedByOtherUserAtPath(path, kMissingLockFallback, true))
            return localOwnerBits(attributes, false);
        if (locking->isFileCollaborationActiveAtPath(path, kMissingLockFallback))
            return localOwnerBits(attributes, false);
        return localOwnerBits(attributes, true);
    };
    return std::make_shared<DKPosixPermissionsProvider>(
        owner, [](const std::string&, const FuseItemAttributes&) { return std::optional<std::uint32_t>(DKPosixPermissionsProvider::kGroupRead); },
        [](const std::string&, const FuseItemAttributes& attributes) {
            return cloudOtherBits(attributes.type == FuseItemType::directory);
        });
}

std::shared_ptr<DKPosixPermissionsProvider> DKPosixPermissionsProviderFactory::providerWithCloudQueries(
    std::shared_ptr<DKCloudPermissionQueries> queries)
{
    auto owner = [queries](const std::string& path, const FuseItemAttributes& attributes) -> std::optional<std::uint32_t> {
        const bool folder = attributes.type == FuseItemType::directory;
        // Unwanted items (temporary and system files kept locally) are always fully writable.
        if (!queries->isWantedPath(path))
            return cloudOwnerBits(folder, true);
        bool lockedByOther = false;
        bool coEditing = false;
        // Only a file the cloud has can be held by another user. Its stored item is read only when that
        // could change the mode: for an attribute request of every item the cheap questions come first.
        auto isCloudFile = [&] {
            auto item = queries->itemAtPath(path);
            return item && item->itemType == 0 && !item->entryId.empty();
        };
        if (queries->isLockingEnabledForPath(path)) {
            if (isCloudFile()) {
                lockedByOther = queries->isFileLockedByOtherUserWithPath(path, 0, true);
                if (!lockedByOther)
                    coEditing = queries->isFileCollaborationActiveWithPath(path, 1);
            }
        } else {
            coEditing = queries->isFileCollaborationActiveWithPath(path, 0) && isCloudFile();
        }
        bool canWrite = queries->hasWritePermissionInFolder(cloudFolderGoverningWrites(path, folder));
        return cloudOwnerBits(folder, !(lockedByOther || coEditing || !canWrite));
    };
    auto other = [](const std::string&, const FuseItemAttributes& attributes) {
        return cloudOtherBits(attributes.type == FuseItemType::directory);
    };
    return std::make_shared<DKPosixPermissionsProvider>(
        owner, [](const std::string&, const FuseItemAttributes&) { return std::optional<std::uint32_t>(DKPosixPermissionsProvider::kGroupRead); },
        other);
}

/*
 * Works out an item's permission bits by adding what three blocks, for owner, group and other,
 * answer for its path. The two factory functions supply these blocks: group and other are
 * constant, while the owner block queries the current state on each call and withdraws write
 * access when another user has locked the file or it is being co-edited. The cloud variant also
 * considers the folder's write permission and which items are wanted.
 */
#include "FileSystem/VFS/DKPosixPermissionsProvider.h"

namespace {

// Trailing slashes are skipped before the separator is sought, so "/Team/Docs/" and "/Team/Docs"
// both give "/Team". An empty path, the root, a name without a slash and a top-level item such as
// "/Team" all give "/".
std::string parentPath(const std::string& path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    auto slash = path.rfind('/', end);
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

DKPosixPermissionsProvider::DKPosixPermissionsProvider(PermissionBlock owner, PermissionBlock group,
                                                       PermissionBlock other)
    : m_owner(std::move(owner)), m_group(std::move(group)), m_other(std::move(other))
{
}

FuseItemAttributes DKPosixPermissionsProvider::attributesWithPosixPermissions(FuseItemAttributes attributes,
                                                                               const std::string& path) const
{
    // Stays unset until a block answers, so with no answer the item keeps the permissions it came
    // with. An answer of 0 still counts and replaces them.
    std::optional<std::uint32_t> mode;
    for (const auto* block : {&m_owner, &m_group, &m_other}) {
        if (!*block)
            continue;
        // The answers are added, not ORed, so blocks must use separate bits: 0600 and 0040 give
        // 0640, but 0400 from two blocks would carry over to 01000.
        if (auto bits = (*block)(path, attributes))
            mode = mode.value_or(0) + *bits;
    }
    if (mode)
        attributes.permissions = *mode;
    return attributes;
}

std::shared_ptr<DKPosixPermissionsProvider> DKPosixPermissionsProvider::providerWithDesktopSyncVFSLocking(
    std::shared_ptr<DKDesktopSyncLockingQueries> locking)
{
    constexpr int kMissingLockFallback = 2;
    // The lambda shares ownership of the locking queries, which keeps them alive as long as the
    // provider. Either finding alone makes the file read-only, and co-editing is queried only when
    // no lock was found.
    auto owner = [locking](const std::string& path, const FuseItemAttributes&) -> std::optional<std::uint32_t> {
        if (locking->isFileLockedByOtherUserAtPath(path, kMissingLockFallback, true))
            return kOwnerReadOnly;
        if (locking->isFileCollaborationActiveAtPath(path, kMissingLockFallback))
            return kOwnerReadOnly;
        return kOwnerReadWrite;
    };
    return std::make_shared<DKPosixPermissionsProvider>(
        owner, [](const std::string&, const FuseItemAttributes&) { return std::optional<std::uint32_t>(kGroupRead); },
        [](const std::string&, const FuseItemAttributes&) { return std::optional<std::uint32_t>(kOtherSearch); });
}

std::shared_ptr<DKPosixPermissionsProvider> DKPosixPermissionsProvider::providerWithCloudQueries(
    std::shared_ptr<DKCloudPermissionQueries> queries)
{
    auto owner = [queries](const std::string& path, const FuseItemAttributes&) -> std::optional<std::uint32_t> {
        // Unwanted items (temporary and system files kept locally) are always fully writable.
        if (!queries->isWantedPath(path))
            return kOwnerReadWrite;
        bool lockedByOther = false;
        bool coEditing = false;
        auto item = queries->itemAtPath(path);
        // Lock and co-editing state is queried only for a known item of type 0 that has an entry
        // id. For anything else both flags stay false and the folder's permission alone decides.
        if (item && item->itemType == 0 && !item->entryId.empty()) {
            if (queries->isLockingEnabledForPath(path)) {
                lockedByOther = queries->isFileLockedByOtherUserWithPath(path, 0, true);
                // A lock already makes the file read-only, so the second query is skipped then.
                if (!lockedByOther)
                    coEditing = queries->isFileCollaborationActiveWithPath(path, 1);
            } else {
                coEditing = queries->isFileCollaborationActiveWithPath(path, 0);
            }
        }
        // The permission is asked of the containing folder: for "/Team/Docs/a.txt" that is
        // "/Team/Docs". It cannot override a lock or co-editing, since any one of the three
        // conditions is enough for read-only.
        bool canWrite = queries->hasWritePermissionInFolder(parentPath(path));
        return lockedByOther || coEditing || !canWrite ? kOwnerReadOnly : kOwnerReadWrite;
    };
    return std::make_shared<DKPosixPermissionsProvider>(
        owner, [](const std::string&, const FuseItemAttributes&) { return std::optional<std::uint32_t>(kGroupRead); },
        [](const std::string&, const FuseItemAttributes&) { return std::optional<std::uint32_t>(kOtherSearch); });
}

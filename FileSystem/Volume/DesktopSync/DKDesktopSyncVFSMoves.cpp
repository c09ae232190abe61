// How the desktop-sync file system takes part in moves and renames: whether it takes a move, which moves it
// refuses (telling the user), how it moves local files (renaming in the cloud first when an offline folder
// has excluded subfolders that exist only there; a temporary item's local copy between the sync folder and
// the unwanted-items folder when it crosses the offline folders' boundary), and what it does after any
// successful move on the drive: the local copies of offline and excluded folders follow, and renames of
// excluded paths are reported.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFS.h"
#include "FileSystem/Volume/DesktopSync/DesktopSyncPaths.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"

using namespace desktopsync;

namespace {

// The options the local move keeps: exchange when asked for, else no-replace when asked for, else none.
unsigned renameFlags(FuseMoveOptions options)
{
    auto bits = static_cast<unsigned>(options);
    if (bits & static_cast<unsigned>(FuseMoveOptions::swap))
        return RENAME_EXCHANGE;
    if (bits & static_cast<unsigned>(FuseMoveOptions::exclusive))
        return RENAME_NOREPLACE;
    return 0;
}

}  // namespace

bool DKDesktopSyncVFS::executableForSource(const std::string& source, const std::string& destination)
{
    // A file of ours removed while open: its local copy takes the hidden name beside it.
    if (CloudPath::lastComponent(destination).starts_with(kFuseHiddenPrefix) && executableForPath(source) &&
        pathExists(pathWithRoot(source)))
        return true;
    bool sourceSide = executableForPath(isUnwantedItem(source) ? CloudPath::parent(source) : source);
    bool destinationSide =
        executableForPath(isUnwantedItem(destination) ? CloudPath::parent(destination) : destination);
    // A rename inside one served folder is taken whatever the new name.
    if (sourceSide && !destinationSide &&
        DKSubscribedPaths::pathsEqual(CloudPath::parent(source), CloudPath::parent(destination)))
        destinationSide = true;
    // A temporary item that crosses the offline folders' boundary (it stays temporary) is taken too: only
    // this side knows both folders its local copy moves between, the sync folder on the offline side and
    // the unwanted-items folder on the online one, so it reads back whole at its new name.
    if (sourceSide != destinationSide && isUnwantedItem(source) && isUnwantedItem(destination))
        return true;
    return sourceSide && destinationSide;
}

std::optional<Error> DKDesktopSyncVFS::blockMoveItemAtPath(const std::string& source, const std::string& destination)
{
    if (isOffline() && subscribedPaths().isSubscribedRootPath(source)) {
        logNoNetworkWarning("moveItemAtPath", source, destination);
        unmarkPathDeleted(destination);
        return posixError(ENETUNREACH);
    }
    if (isUnwantedItem(source) || isUnwantedItem(destination))
        return std::nullopt;

    std::optional<DKDesktopSyncAlert> alert;
    if (!m_moveOriginValidator.validate(source, destination)) {
        alert = DKDesktopSyncAlert{.kind = DKDesktopSyncAlert::Kind::offlineCannotMoveBetweenFolders};
    } else if (subscribedPaths().isExcludedPath(destination) && isSubscribed(source) && m_c.connectionMonitor &&
               !m_c.connectionMonitor().hasInternetConnection()) {
        alert = DKDesktopSyncAlert{.kind = DKDesktopSyncAlert::Kind::offlineCannotMoveToExcludedPath,
                                   .path = source,
                                   .destination = destination};
    } else if (!DKFilenameValidation::fileNameValid(CloudPath::lastComponent(destination))) {
        alert = DKDesktopSyncAlert{.kind = DKDesktopSyncAlert::Kind::createDirectoryItemNameCannotContain,
                                   .path = destination};
    }
    if (!alert)
        return std::nullopt;
    Error error = refuseWithAlert(*alert);
    unmarkPathDeleted(destination);
    return error;
}

Status DKDesktopSyncVFS::moveItemAtPath(const std::string& source, const std::string& destination,
                                        FuseMoveOptions options)
{
    bool sourceSubscribed = isSubscribed(source);
    auto localSource = pathWithRoot(source);
    // A rename inside an offline folder stays in the sync folder whatever the new name.
    auto localDestination = CloudPath::parent(source) == CloudPath::parent(destination) && sourceSubscribed
        ? underRoot(m_c.desktopSyncRoot, destination)
        : pathWithRoot(destination);
    bool rename = DKMoveOperationType{source, destination}.isRename();
    bool fuseHidden = CloudPath::lastComponent(destination).starts_with(kFuseHiddenPrefix);

    struct stat st{};
    if (m_c.desktopSyncVFSLocking && ::lstat(localSource.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        auto& locking = *m_c.desktopSyncVFSLocking;
        auto owner = locking.remoteFileLockOwnerAtPath(source, MissingLockFallback::refreshAndFetch);
        bool collaboration = locking.isFileCollaborationActiveAtPath(source, MissingLockFallback::assumeUnlocked);
        if ((owner && locking.isLockingEnabledForPath(source)) || collaboration) {
            if (fuseHidden)
                return makeUnexpected(
                    refuseWithAlert({.kind = DKDesktopSyncAlert::Kind::removeItemLackOfPermissions, .path = source}));
            return makeUnexpected(refuseWithAlert({.kind = DKDesktopSyncAlert::Kind::moveItemFileLocked,
                                                   .path = source,
                                                   .lockOwner = owner,
                                                   .collaborationActive = collaboration,
                                                   .rename = rename}));
        }
    }
    if (fuseHidden && pathExists(localDestination)) {
        std::error_code error;
        std::filesystem::remove_all(localDestination, error);
        if (error)
            return makeUnexpected(posixError(error.value()));
    }
    unmarkPathDeleted(destination);
    if (m_c.redEventManager)
        m_c.redEventManager->stopObservingAllPaths(source);

    if (sourceSubscribed && subscribedPaths().hasExcludedChild(source) && !isUnwantedItem(source) &&
        !isUnwantedItem(destination) && m_c.connectionMonitor) {
        auto status = m_c.connectionMonitor();
        if (status.hasInternetConnection() && status.hasCloudConnection()) {
            // The excluded subfolders exist only in the cloud: the cloud item moves first.
            Status renamed = m_c.calls.renameItemInCloud ? m_c.calls.renameItemInCloud(source, destination)
                                                         : makeUnexpected(Error{});
            if (!renamed) {
                DKLogError("Rename in cloud failed for path to excluded folder",
                           (nlohmann::json{{"source", source}, {"destination", destination}, {"error", renamed.error().message}}));
                if (renamed.error().domain.empty())
                    return makeUnexpected(Error{});
                return makeUnexpected(refuseWithAlert({.kind = DKDesktopSyncAlert::Kind::moveItemUnableToMove,
                                                       .path = source,
                                                       .rename = rename,
                                                       .description = renamed.error().localizedDescription()}));
            }
            m_c.subscribedPathsProvider->moveExcludedRootPathFromPath(source, destination);
        }
    }

    std::error_code ignored;
    std::filesystem::create_directories(localDestination.parent_path(), ignored);
    // One rename of the local item, never remove-then-move.
    if (::renameat2(AT_FDCWD, localSource.c_str(), AT_FDCWD, localDestination.c_str(), renameFlags(options)) != 0)
        return lastError();
    return {};
}

std::optional<Status> DKDesktopSyncVFS::moveCachedItemAtPath(const std::string& source, const std::string& destination)
{
    reportMoveAtExcludedPath(source, destination);
    std::error_code ignored;
    if (subscribedPaths().isExcludedPath(source)) {
        auto cached = underRoot(m_c.commonCacheRoot, source);
        if (pathExists(cached))
            std::filesystem::rename(cached, underRoot(m_c.commonCacheRoot, destination), ignored);
        m_c.subscribedPathsProvider->moveExcludedPathFromPath(source, destination);
        return Status{};
    }
    if (pathExists(underRoot(m_c.desktopSyncRoot, source)) && subscribedPaths().isPathToSubscribedPath(source)) {
        MutexLock lock(m_mutex);
        moveLocalCopiesOfSubscribedRootsLocked(source, destination);
    }
    return Status{};
}

void DKDesktopSyncVFS::moveLocalCopiesOfSubscribedRootsLocked(const std::string& source, const std::string& destination)
{
    std::error_code ignored;
    auto sourceFolder = underRoot(m_c.desktopSyncRoot, source);
    auto destinationFolder = underRoot(m_c.desktopSyncRoot, destination);
    if (DKSubscribedPaths::pathsEqual(source, destination)) {
        // Only the letter case changed: one rename of the whole local copy.
        std::filesystem::rename(sourceFolder, destinationFolder, ignored);
        return;
    }
    auto sourceComponents = std::filesystem::path(source).relative_path();
    std::size_t depth = std::distance(sourceComponents.begin(), sourceComponents.end());
    for (const auto& root : subscribedPaths().subscribedPaths().value_or(Paths{})) {
        if (!DKSubscribedPaths::liesAtOrUnder(root, source))
            continue;
        std::filesystem::path rest;
        std::size_t index = 0;
        for (const auto& component : std::filesystem::path(root).relative_path()) {
            if (component.empty())
                continue;
            if (index++ >= depth)
                rest /= component;
        }
        auto from = rest.empty() ? sourceFolder : sourceFolder / rest;
        auto to = rest.empty() ? destinationFolder : destinationFolder / rest;
        if (!pathExists(from))
            continue;
        if (pathExists(to))
            std::filesystem::remove_all(to, ignored);
        else
            std::filesystem::create_directories(to.parent_path(), ignored);
        std::filesystem::rename(from, to, ignored);
    }
    std::filesystem::remove_all(sourceFolder, ignored);
}

void DKDesktopSyncVFS::reportMoveAtExcludedPath(const std::string& source, const std::string& destination)
{
    const auto& paths = subscribedPaths();
    bool inOrToSubscribed = paths.isSubscribedPath(source) || paths.isSubscribedPath(destination) ||
                            paths.isPathToSubscribedPath(source);
    bool hasExcludedChild = paths.hasExcludedChild(source) || paths.hasExcludedChild(destination);
    bool due = (inOrToSubscribed && hasExcludedChild) || paths.isExcludedPath(source) || paths.isExcludedPath(destination);
    if (!due || isUnwantedItem(source) || isUnwantedItem(destination))
        return;
    if (m_c.calls.fireRenamingExcludedPathEvent)
        m_c.calls.fireRenamingExcludedPathEvent(m_c.driveUUID, source, destination);
}

decltype(DKDesktopSyncCalls::fireRenamingExcludedPathEvent) DKDesktopSyncVFS::renamingExcludedPathEventFiring(
    OVAnalytics& analytics)
{
    return [&analytics](const std::string& driveId, const std::string& source, const std::string& destination) {
        analytics.fireRenamingExcludedPathEvent(RenamingExcludedPathAnalyticsEvent::make(driveId, source, destination));
    };
}

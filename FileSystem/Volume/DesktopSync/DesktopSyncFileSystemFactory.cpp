/*
 * Assembles the desktop-sync side of a mount from the parts it is given and adapts the locking
 * gateway and listing provider to the interfaces that side expects. The register of opens comes
 * first, then locking, which uses it, then the permission provider, which asks locking, and last
 * the file system, which receives all three. Optional parts are replaced by a default or left
 * null, and the receiving object then does without them. The adapters add almost no logic: they
 * forward calls and convert results.
 */
#include "FileSystem/Volume/DesktopSync/DesktopSyncFileSystemFactory.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Metadata/StoredCloudItem.h"
#include "FileSystem/Volume/VFS/DKFuseTimeProfiler.h"
#include "FileSystem/Volume/VFS/DKPosixPermissionsProviderFactory.h"

// Keep the order of construction: each object is handed to later ones, and locking and the file
// system must share the same register of opens so that lock decisions rest on the same set of open
// files.
DesktopSyncFileSystem makeDesktopSyncFileSystem(DesktopSyncMountParts parts)
{
    DesktopSyncFileSystem built;
    // Without the daemon's provider nothing is offline: only unwanted items stay local.
    if (!parts.subscribedPathsProvider)
        parts.subscribedPathsProvider = DKSubscribedPathsProvider::create(nullptr, std::nullopt);
    built.openFiles = parts.fileHandleProvider ? parts.fileHandleProvider : std::make_shared<DKDesktopSyncOpenFiles>();
    std::shared_ptr<DKDesktopSyncLockingGlue> glue;
    // The glue is made only around a real gateway because its methods use the pointer unchecked. A
    // null glue makes DKDesktopSyncVFSLocking answer "not locked" and send no requests.
    if (parts.lockingGateway)
        glue = std::make_shared<OVLockingGatewayGlue>(parts.lockingGateway);
    // No validator is passed, so locking creates its own; the file system below gets a separate
    // instance.
    built.locking = std::make_shared<DKDesktopSyncVFSLocking>(glue, parts.lockingOnSyncFolders,
                                                              parts.lockingNotificationSender, parts.connectionStatus,
                                                              parts.lockingSettings, built.openFiles,
                                                              parts.applicationPolicies);
    built.posixPermissionsProvider = DKPosixPermissionsProviderFactory::providerWithDesktopSyncVFSLocking(built.locking);

    DKDesktopSyncCalls calls = parts.calls;
    // A rename call supplied by the caller wins; the manager is only the fallback. With neither,
    // the call stays empty and moveItemAtPath treats the cloud rename as failed.
    if (!calls.renameItemInCloud && parts.filesystemManager) {
        // The closure is stored in the file system's calls, so it holds the manager weakly and
        // does not prolong its life.
        std::weak_ptr<OrvaneFSManager> manager = parts.filesystemManager;
        calls.renameItemInCloud = [manager](const std::string& source, const std::string& destination) -> Status {
            if (auto strong = manager.lock())
                return strong->moveItemAtPath(source, destination);
            // The manager is gone: the same plain Error that moveItemAtPath uses when it has no
            // rename call at all.
            return makeUnexpected(Error{});
        };
    }
    // Stays an empty function without metadata storage, so its user must test it before calling.
    std::function<bool(const std::string&)> isCloudItem;
    if (parts.metadataStorage)
        isCloudItem = [storage = parts.metadataStorage, deleted = parts.pathDeleteContainer,
                       folders = parts.listingDataProvider](const std::string& path) {
            // Locked once and held to the end, so the raw pointer stays valid for all the lookups
            // below; it is null when the container no longer exists.
            auto container = deleted.lock();
            if (isStoredCloudItem(*storage, path, container.get()))
                return true;
            // A cloud folder never listed yet (a path typed whole) is listed once, as the cloud side does
            // for the ordinary names it does not know; a folder listed before, or one the cloud does not
            // hold (a program's own temporary folder), is not asked for. Whether it was listed is known
            // in memory: a program's temporary files in a listed folder cost no further storage read.
            const auto folder = CloudPath::parent(path);
            // The order matters, as each test guards the next. For "/Docs/a.txt" the folder is
            // "/Docs": it must not be the root, must still need listing and must be a stored cloud
            // item; only then is it listed, and the file is looked up again because the listing
            // may have added it. For "/a.txt" the folder is the root, so the answer is false with
            // no listing.
            return folders && !CloudPath::isRoot(folder) && folders->listsFolderForMissingName(folder) &&
                isStoredCloudItem(*storage, folder, container.get()) && folders->listFolderForMissingName(folder) &&
                isStoredCloudItem(*storage, path, container.get());
        };
    std::shared_ptr<DKDesktopSyncListingProviding> listing;
    if (parts.listingDataProvider)
        listing = std::make_shared<DKListingDataProviderDesktopSyncAdapter>(parts.listingDataProvider);

    // Designated initializers must follow the order in which the fields are declared, so a new
    // field goes in at its declared place. The calls and isCloudItem are moved from here and must
    // not be used afterwards.
    built.vfs = DKDesktopSyncVFS::create({
        .desktopSyncRoot = parts.desktopSyncRoot,
        .commonCacheRoot = parts.commonCacheRoot,
        .unwantedRoot = parts.unwantedRoot,
        .driveUUID = parts.driveUUID,
        .subscribedPathsProvider = parts.subscribedPathsProvider,
        .fileSystemUnwantedItemValidator = std::make_shared<DKFilesystemUnwantedItemValidator>(),
        .desktopSyncVFSLocking = built.locking,
        .listingDataProvider = listing,
        .posixPermissionsProvider = built.posixPermissionsProvider,
        .redEventManager = parts.redEventManager,
        .pathDeleteContainer = parts.pathDeleteContainer,
        .connectionMonitor = parts.connectionStatus,
        .applicationProvider = parts.applicationProvider,
        .fileHandleProvider = built.openFiles,
        .fileSynchronizationTimeProvider = parts.fileSynchronizationTimeProvider,
        .lockingAlertsManager = parts.lockingAlertsManager,
        .applicationPolicies = parts.applicationPolicies,
        .calls = std::move(calls),
        .currentProcess = nullptr,
        .filesystemManager = parts.filesystemManager,
        .isCloudItem = std::move(isCloudItem),
    });
    return built;
}

std::shared_ptr<DKFuseDelegateProtocol> cloudDelegateForMount(std::shared_ptr<DKFuseDelegateProtocol> orvaneFuse,
                                                              bool profileCloudCalls)
{
    // Callers must use the returned delegate, since the one passed in may now sit inside the
    // profiler. A null delegate is returned as null, never wrapped.
    if (!profileCloudCalls || !orvaneFuse)
        return orvaneFuse;
    return DKFuseTimeProfiler::create(std::move(orvaneFuse));
}

std::optional<DKDesktopSyncLockState> OVLockingGatewayGlue::knownLockState(const std::string& path,
                                                                          MissingLockFallback fallback)
{
    auto known = m_gateway->knownLockState(path, fallback);
    // Nullopt means "not known without asking" and must be passed on as such; turning it into an
    // empty state would report the file as unlocked.
    if (!known)
        return std::nullopt;
    // The owner and the collaboration flag are independent: a co-edited file can have the flag set
    // and no owner.
    return DKDesktopSyncLockState{std::move(known->otherUsersOwner), known->collaborationActive};
}

// Forwards unchanged, like the methods below. The switches and unwanted-item rules are applied by
// DKDesktopSyncVFSLocking, so a direct call to the glue bypasses them.
std::optional<OVFileLockOwner> OVLockingGatewayGlue::remoteFileLockOwner(const std::string& path,
                                                                         MissingLockFallback fallback)
{
    return m_gateway->remoteFileLockOwner(path, fallback);
}

bool OVLockingGatewayGlue::isFileLockedByOtherUser(const std::string& path, MissingLockFallback fallback,
                                                   CacheValidation validation)
{
    return m_gateway->isFileLockedByOtherUser(path, fallback, validation);
}

bool OVLockingGatewayGlue::isFileLockedByCurrentUser(const std::string& path, MissingLockFallback fallback)
{
    return m_gateway->isFileLockedByCurrentUser(path, fallback);
}

bool OVLockingGatewayGlue::isFileCollaborationActive(const std::string& path, MissingLockFallback fallback)
{
    return m_gateway->isFileCollaborationActive(path, fallback);
}

bool OVLockingGatewayGlue::isFileLockScheduled(const std::string& path)
{
    return m_gateway->isFileLockScheduled(path);
}

bool OVLockingGatewayGlue::isFileUnlockScheduled(const std::string& path)
{
    return m_gateway->isFileUnlockScheduled(path);
}

void OVLockingGatewayGlue::lockFile(const std::string& path, OVLockingGateway::ExpirationHandler expirationHandler,
                                    OVLockingGateway::LockCompletion completion)
{
    // Both handlers are moved on and the glue keeps no copy, so their lifetime is the gateway's
    // business.
    m_gateway->lockFile(path, std::move(expirationHandler), std::move(completion));
}

void OVLockingGatewayGlue::unlockFile(const std::string& path, OVLockingGateway::UnlockCompletion completion)
{
    m_gateway->unlockFile(path, std::move(completion));
}

// m_provider is used unchecked here and below; the factory creates the adapter only when there is
// a provider.
std::vector<std::string> DKListingDataProviderDesktopSyncAdapter::uploadPathsForPath(const std::string& folderPath)
{
    return m_provider->uploadPathsForPath(folderPath);
}

void DKListingDataProviderDesktopSyncAdapter::removeUploadForPath(const std::string& path)
{
    m_provider->removeUploadForPath(path);
}

std::vector<std::string> DKListingDataProviderDesktopSyncAdapter::excludedContentsOfDirectoryAtPath(const std::string& path)
{
    // The error is dropped: when there is no listing the caller gets an empty list, which it
    // cannot tell from a folder without excluded contents.
    std::optional<Error> ignored;
    auto listing = m_provider->excludedContentsOfDirectoryAtPath(path, ignored);
    return listing ? listing->names() : std::vector<std::string>{};
}

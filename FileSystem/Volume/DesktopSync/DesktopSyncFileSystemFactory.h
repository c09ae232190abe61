// What the mount code calls to build the desktop-sync side of a mounted drive, and to put the timing
// proxy in front of the cloud file system. The daemon's real components come in once per mount; the
// adapters that fit them to the desktop-sync interfaces live here, so the mount code passes them as they
// are.
//
// Wiring (the mounter's file-system step, before the cloud file system is built):
//   auto desktopSync = makeDesktopSyncFileSystem({...});     // registers with the subscribed-paths provider
//   systems.desktopSyncVFS = desktopSync.vfs;                 // routed first
//   auto delegate = cloudDelegateForMount(orvaneFuse, profileCloudCalls);
//   systems.cloudVFS = std::make_shared<DKCloudVFS>(delegate, provider->subscribedPaths(), ...);
// The subscribed paths reach the provider over the event bus: DKSubscribedPathsProvider::create(bus,
// OfflineEvents{...}) with the two offline events that the daemon's notification handlers fire.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncCollaborators.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncOpenFiles.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFS.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFSLocking.h"
#include "FileSystem/Transfers/Locking/DKLockingAlertsManager.h"
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"
#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "FileSystem/Metadata/DKSubscribedPathsProvider.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "FileSystem/Volume/VFS/DKPosixPermissionsProvider.h"

// The daemon's components for one mount. Required: the three folders and the subscribed-paths provider (the
// one the offline events feed; without it nothing is offline); everything else may be null or empty and is
// then left out (no locks, no alerts, no notifications).
struct DesktopSyncMountParts {
    std::filesystem::path desktopSyncRoot;  // the drive's ".Sync" folder
    std::filesystem::path commonCacheRoot;  // the drive's ".Cache" folder (the cloud file system's cache)
    std::filesystem::path unwantedRoot;     // the drive's ".Unwanted" folder
    std::string driveUUID;
    std::shared_ptr<DKSubscribedPathsProvider> subscribedPathsProvider;

    // Locking: the daemon's gateway, the drive's switch for locking in offline folders (the launch
    // context's global locking on sync folders for the drive's preferences key), the user's switches.
    std::shared_ptr<OVLockingGateway> lockingGateway;
    bool lockingOnSyncFolders = false;
    std::shared_ptr<DKDesktopSyncLockingSettings> lockingSettings;
    std::shared_ptr<DKLockingNotificationSending> lockingNotificationSender;
    std::shared_ptr<DKLockingAlertsManager> lockingAlertsManager;

    std::function<DaemonConnectionStatus()> connectionStatus;  // the daemon connection monitor's status
    std::shared_ptr<DKListingDataProvider> listingDataProvider;
    // Cloud renames, and the request time-out and stalled folders that bound a read's lock question.
    std::shared_ptr<OrvaneFSManager> filesystemManager;
    std::shared_ptr<DKDesktopSyncEventManaging> redEventManager;
    std::weak_ptr<DKHierarchyPathDeleteContainer> pathDeleteContainer;
    std::shared_ptr<DKApplicationProviderProtocol> applicationProvider;
    std::shared_ptr<DKApplicationPoliciesProtocol> applicationPolicies;
    std::shared_ptr<DKFileSynchronizationTimeProvider> fileSynchronizationTimeProvider;
    std::shared_ptr<DKDesktopSyncOpenFilesProtocol> fileHandleProvider;  // null: a register of its own
    // The drive's metadata storage, which must outlive the file system: an item it records as the cloud's
    // (after the first listing of its folder, through `listingDataProvider`) is served by the cloud file
    // system whatever its name. Null: every unwanted name stays local.
    MetadataStorage* metadataStorage = nullptr;
    // Alerts, the application's open/close notifications and analytics; renameItemInCloud is filled
    // from filesystemManager when left empty.
    DKDesktopSyncCalls calls;
};

// The parts built; the mount keeps `vfs` (registered first with the VFS manager) for the mount's life.
struct DesktopSyncFileSystem {
    std::shared_ptr<DKDesktopSyncVFS> vfs;
    std::shared_ptr<DKDesktopSyncVFSLocking> locking;
    std::shared_ptr<DKPosixPermissionsProvider> posixPermissionsProvider;
    std::shared_ptr<DKDesktopSyncOpenFilesProtocol> openFiles;
};

// Builds the locking, the permission provider over it, and the file system (which registers itself with the
// subscribed-paths provider). Call on the mounting thread.
DesktopSyncFileSystem makeDesktopSyncFileSystem(DesktopSyncMountParts parts);

// The cloud file system as the cloud VFS must see it: wrapped in the timing proxy when the log level at mount
// time is debug or verbose (`profileCloudCalls`), else the delegate itself.
std::shared_ptr<DKFuseDelegateProtocol> cloudDelegateForMount(std::shared_ptr<DKFuseDelegateProtocol> orvaneFuse,
                                                              bool profileCloudCalls);

// The locking glue over the daemon's locking gateway.
class OVLockingGatewayGlue final : public DKDesktopSyncLockingGlue {
public:
    explicit OVLockingGatewayGlue(std::shared_ptr<OVLockingGateway> gateway) : m_gateway(std::move(gateway)) {}
    std::optional<DKDesktopSyncLockState> knownLockState(const std::string& path, MissingLockFallback fallback) override;
    std::optional<OVFileLockOwner> remoteFileLockOwner(const std::string& path, MissingLockFallback fallback) override;
    bool isFileLockedByOtherUser(const std::string& path, MissingLockFallback fallback, CacheValidation validation) override;
    bool isFileLockedByCurrentUser(const std::string& path, MissingLockFallback fallback) override;
    bool isFileCollaborationActive(const std::string& path, MissingLockFallback fallback) override;
    bool isFileLockScheduled(const std::string& path) override;
    bool isFileUnlockScheduled(const std::string& path) override;
    void lockFile(const std::string& path, OVLockingGateway::ExpirationHandler expirationHandler,
                  OVLockingGateway::LockCompletion completion) override;
    void unlockFile(const std::string& path, OVLockingGateway::UnlockCompletion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVLockingGateway> m_gateway;
};

// The listing provider's part in desktop-sync listings.
class DKListingDataProviderDesktopSyncAdapter final : public DKDesktopSyncListingProviding {
public:
    explicit DKListingDataProviderDesktopSyncAdapter(std::shared_ptr<DKListingDataProvider> provider)
        : m_provider(std::move(provider))
    {
    }
    std::vector<std::string> uploadPathsForPath(const std::string& folderPath) override;
    void removeUploadForPath(const std::string& path) override;
    std::vector<std::string> excludedContentsOfDirectoryAtPath(const std::string& path) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKListingDataProvider> m_provider;
};

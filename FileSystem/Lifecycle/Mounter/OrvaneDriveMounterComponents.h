// The object graph the mounter assembles around the volume: the daemon's caches, providers, engines and
// the two virtual file systems. The mounter fixes the order (build, will-mount, cache, file systems,
// delegate, mount); a factory that the daemon's start-up provides makes the parts.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSProtocol.h"
#include "FileSystem/Volume/VFS/OVLogItemsManagerProtocol.h"

class GMUserFileSystem;

// The drive being mounted, as the current user's account gives it.
struct OrvaneDriveMounterDrive {
    std::string driveName;
    std::string driveUUID;
    std::string cloudStartPath;
};

// The parts made before the volume is announced (working folders, cache manager, locking, upload).
struct DKMountPreparation {
    std::filesystem::path cacheFolder;
    std::function<void()> buildCache;       // builds the local cache folder (after will-mount)
    std::function<void()> startUploading;   // once the volume is mounted and reported
};

// The parts that serve the volume: desktop-sync first, cloud second in routing order.
struct DKMountFileSystems {
    std::shared_ptr<DKOrvaneVFSProtocol> desktopSyncVFS;
    std::shared_ptr<DKOrvaneVFSProtocol> cloudVFS;
    std::shared_ptr<OVLogItemsManagerProtocol> logItemsManager;
    std::shared_ptr<DKApplicationProviderProtocol> applicationProvider;
    // The Finder updater's link to the volume (none while unmounting); may be empty.
    std::function<void(GMUserFileSystem*)> setUserFileSystem;
};

// Called once each, in this order, on the mounting thread.
class OrvaneDriveMounterComponentsFactory {
public:
    virtual ~OrvaneDriveMounterComponentsFactory() = default;
    virtual DKMountPreparation prepareForMount(const OrvaneDriveMounterDrive& drive,
                                               const std::filesystem::path& mountPath) = 0;
    // `profileCloudCalls`: the cloud operations are wrapped in the timing proxy (debug and verbose levels).
    virtual DKMountFileSystems makeFileSystems(const OrvaneDriveMounterDrive& drive, bool profileCloudCalls) = 0;
};

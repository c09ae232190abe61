// The parts the mounter assembles around the daemon's volume. Until the cloud file system is built, the
// volume serves the drive's cache folder through a loopback file system: the mount, its routing and its
// whole life cycle are the real ones, only the cloud side is missing. The cloud file system replaces the
// loopback here, in one place.
#pragma once

#include <filesystem>
#include <functional>

#include "FileSystem/Mounter/OrvaneDriveMounterComponents.h"

// Owner: the daemon's root object; called once each on the mounting thread.
class DaemonMountComponentsFactory : public OrvaneDriveMounterComponentsFactory {
public:
    // `cacheFolder`: the drive's cache folder; `startUploading`: run once the mount is reported.
    DaemonMountComponentsFactory(std::filesystem::path cacheFolder, std::function<void()> startUploading);

    DKMountPreparation prepareForMount(const OrvaneDriveMounterDrive& drive,
                                       const std::filesystem::path& mountPath) override;
    DKMountFileSystems makeFileSystems(const OrvaneDriveMounterDrive& drive, bool profileCloudCalls) override;

private:
    // Set once in the constructor.
    const std::filesystem::path m_cacheFolder;
    const std::function<void()> m_startUploading;
};

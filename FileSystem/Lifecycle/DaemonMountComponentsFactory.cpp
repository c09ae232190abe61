#include "FileSystem/Lifecycle/DaemonMountComponentsFactory.h"

#include <sys/stat.h>

#include "FileSystem/Lifecycle/DKApplicationProvider.h"
#include "FileSystem/VFS/DKLoopbackVFS.h"

DaemonMountComponentsFactory::DaemonMountComponentsFactory(std::filesystem::path cacheFolder,
                                                           std::function<void()> startUploading)
    : m_cacheFolder(std::move(cacheFolder)), m_startUploading(std::move(startUploading))
{
}

DKMountPreparation DaemonMountComponentsFactory::prepareForMount(const OrvaneDriveMounterDrive&,
                                                                 const std::filesystem::path&)
{
    auto cacheFolder = m_cacheFolder;
    return {cacheFolder,
            [cacheFolder] {
                std::error_code error;
                std::filesystem::create_directories(cacheFolder, error);
                ::chmod(cacheFolder.c_str(), 0700);
            },
            m_startUploading};
}

DKMountFileSystems DaemonMountComponentsFactory::makeFileSystems(const OrvaneDriveMounterDrive&, bool)
{
    DKMountFileSystems systems;
    systems.cloudVFS = std::make_shared<DKLoopbackVFS>(m_cacheFolder);
    systems.applicationProvider = std::make_shared<DKApplicationProvider>();
    return systems;
}

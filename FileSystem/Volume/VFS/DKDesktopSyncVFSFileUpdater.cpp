/*
 * Goes through the uploads recorded for a folder and renames each cached copy over its offline
 * counterpart, then drops the record. Both trees use the same relative paths, so one recorded path
 * gives source and target.
 */
#include "FileSystem/Volume/VFS/DKDesktopSyncVFSFileUpdater.h"

#include <cstdio>

#include "Common/Logger/Logger.h"

DKDesktopSyncVFSFileUpdater::DKDesktopSyncVFSFileUpdater(std::filesystem::path cloudCachePath,
                                                         std::filesystem::path desktopSyncCachePath,
                                                         std::shared_ptr<DKUploadedPathsProviding> listingDataProvider)
    : m_cloudCachePath(std::move(cloudCachePath)), m_desktopSyncCachePath(std::move(desktopSyncCachePath)),
      m_listingDataProvider(std::move(listingDataProvider))
{
}

std::filesystem::path DKDesktopSyncVFSFileUpdater::joined(const std::filesystem::path& root, const std::string& path) const
{
    // Appending an absolute path would discard `root`: with root /cache, "/Docs/a.txt" must become
    // "Docs/a.txt" to give /cache/Docs/a.txt.
    return root / std::filesystem::path(path).relative_path();
}

void DKDesktopSyncVFSFileUpdater::updateFilesForPath(const std::string& folderPath)
{
    // The loop walks a returned copy of the list, so removing records inside it is harmless.
    for (const auto& path : m_listingDataProvider->uploadPathsForPath(folderPath)) {
        updateFileForPath(path);
        m_listingDataProvider->removeUploadForPath(path);
    }
}

void DKDesktopSyncVFSFileUpdater::updateFileForPath(const std::string& path)
{
    auto source = joined(m_cloudCachePath, path);
    auto target = joined(m_desktopSyncCachePath, path);
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as present.
    if (!std::filesystem::exists(std::filesystem::symlink_status(source, error)))
        return;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        std::filesystem::remove_all(target, error);
    Logger::sharedLogger()->debug("Updating offline file at path", {{"path", path}});
    std::filesystem::rename(source, target, error);
}

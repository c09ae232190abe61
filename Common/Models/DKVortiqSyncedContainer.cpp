#include "Common/Models/DKVortiqSyncedContainer.h"

namespace {

// Whether `path` is `folder` or lies below it.
bool atOrUnder(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    auto below = folder.ends_with('/') ? folder : folder + "/";
    return path.starts_with(below);
}

}  // namespace

bool DKVortiqSyncedContainer::addSyncedFolder(const std::string& folder, const std::string& driveId)
{
    MutexLock lock(m_mutex);
    auto& folders = m_folders[driveId];
    if (folders.contains(folder))
        return false;
    auto below = folder.ends_with('/') ? folder : folder + "/";
    std::erase_if(folders, [&](const std::string& existing) { return existing.starts_with(below); });
    folders.insert(folder);
    return true;
}

bool DKVortiqSyncedContainer::removeSyncedFolder(const std::string& folder, const std::string& driveId)
{
    MutexLock lock(m_mutex);
    auto found = m_folders.find(driveId);
    return found != m_folders.end() && found->second.erase(folder) > 0;
}

std::vector<std::string> DKVortiqSyncedContainer::syncedFoldersForDriveId(const std::string& driveId) const
{
    MutexLock lock(m_mutex);
    auto found = m_folders.find(driveId);
    if (found == m_folders.end())
        return {};
    return {found->second.begin(), found->second.end()};
}

bool DKVortiqSyncedContainer::isUnderSyncedFolder(const std::string& path, const std::string& driveId) const
{
    return syncedFolderForPath(path, driveId).has_value();
}

std::optional<std::string> DKVortiqSyncedContainer::syncedFolderForPath(const std::string& path,
                                                                        const std::string& driveId) const
{
    MutexLock lock(m_mutex);
    auto found = m_folders.find(driveId);
    if (found == m_folders.end())
        return std::nullopt;
    for (const auto& folder : found->second)
        if (atOrUnder(path, folder))
            return folder;
    return std::nullopt;
}

void DKVortiqSyncedContainer::removeAllSyncedFolders(const std::string& driveId)
{
    MutexLock lock(m_mutex);
    m_folders.erase(driveId);
}

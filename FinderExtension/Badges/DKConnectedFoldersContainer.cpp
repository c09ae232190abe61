#include "FinderExtension/Badges/DKConnectedFoldersContainer.h"

namespace {

// Whether `path` is `folder` or lies below it (whole components).
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    if (path == folder)
        return true;
    if (folder == "/")
        return path.starts_with("/");
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

void DKConnectedFoldersContainer::setConnectedFolders(const std::string& driveId, std::vector<Folder> folders)
{
    MutexLock lock(m_mutex);
    auto& held = m_folders[driveId];
    held.clear();
    for (auto& folder : folders)
        if (!folder.localPath.empty())
            held[folder.localPath] = std::move(folder.volumePath);
}

void DKConnectedFoldersContainer::addConnectedFolder(const std::string& driveId, Folder folder)
{
    if (folder.localPath.empty())
        return;
    MutexLock lock(m_mutex);
    m_folders[driveId][folder.localPath] = std::move(folder.volumePath);
}

void DKConnectedFoldersContainer::removeConnectedFolder(const std::string& driveId, const std::string& localPath)
{
    MutexLock lock(m_mutex);
    if (auto drive = m_folders.find(driveId); drive != m_folders.end())
        drive->second.erase(localPath);
}

void DKConnectedFoldersContainer::removeAll()
{
    MutexLock lock(m_mutex);
    m_folders.clear();
}

std::optional<DKConnectedFoldersContainer::Folder> DKConnectedFoldersContainer::folderForPathLocked(const std::string& path) const
{
    std::optional<Folder> found;
    for (const auto& [driveId, folders] : m_folders)
        for (const auto& [local, volume] : folders)
            if (isAtOrBelow(path, local) && (!found || local.size() > found->localPath.size()))
                found = Folder{local, volume};
    return found;
}

std::optional<std::string> DKConnectedFoldersContainer::connectedFolderForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    auto folder = folderForPathLocked(path);
    return folder ? std::optional<std::string>(folder->localPath) : std::nullopt;
}

std::optional<std::string> DKConnectedFoldersContainer::cloudUrlForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    auto folder = folderForPathLocked(path);
    if (!folder || folder->volumePath.empty())
        return std::nullopt;
    auto rest = path.substr(folder->localPath.size());
    if (folder->volumePath.ends_with('/') && rest.starts_with('/'))
        rest.erase(0, 1);
    return folder->volumePath + rest;
}

bool DKConnectedFoldersContainer::isConnectedFolderParent(const std::string& path) const
{
    MutexLock lock(m_mutex);
    for (const auto& [driveId, folders] : m_folders)
        for (const auto& [local, volume] : folders)
            if (local != path && isAtOrBelow(local, path))
                return true;
    return false;
}

bool DKConnectedFoldersContainer::isConnectedFolderChild(const std::string& path) const
{
    MutexLock lock(m_mutex);
    for (const auto& [driveId, folders] : m_folders)
        for (const auto& [local, volume] : folders)
            if (local != path && isAtOrBelow(path, local))
                return true;
    return false;
}

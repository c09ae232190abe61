/*
 * Keeps, for each drive, a map from local folder to volume path, and answers which connected
 * folder holds a path and where that path lies in the cloud. Local paths go through
 * CloudPath::plain both when stored and when looked up, so the two sides compare alike. One mutex
 * guards the map, and answers are handed out as copies.
 */
#include "FinderExtension/Badges/DKConnectedFoldersContainer.h"

#include "Common/CloudPath/CloudPath.h"

void DKConnectedFoldersContainer::setConnectedFolders(const std::string& driveId, std::vector<Folder> folders)
{
    MutexLock lock(m_mutex);
    // The new list replaces the drive's old one, so an empty list leaves the drive without
    // folders.
    auto& held = m_folders[driveId];
    held.clear();
    // Two folders with the same plain path share a key, and the later one's volume path wins.
    for (auto& folder : folders)
        if (!folder.localPath.empty())
            held[CloudPath::plain(folder.localPath)] = std::move(folder.volumePath);
}

void DKConnectedFoldersContainer::addConnectedFolder(const std::string& driveId, Folder folder)
{
    if (folder.localPath.empty())
        return;
    MutexLock lock(m_mutex);
    m_folders[driveId][CloudPath::plain(folder.localPath)] = std::move(folder.volumePath);
}

void DKConnectedFoldersContainer::removeConnectedFolder(const std::string& driveId, const std::string& localPath)
{
    MutexLock lock(m_mutex);
    // Uses find and not [], which would add an empty entry for an unknown drive.
    if (auto drive = m_folders.find(driveId); drive != m_folders.end())
        drive->second.erase(CloudPath::plain(localPath));
}

void DKConnectedFoldersContainer::removeAll()
{
    MutexLock lock(m_mutex);
    m_folders.clear();
}

// The caller must hold m_mutex and pass a path already made plain. The longest match over all
// drives wins: with "/a" and "/a/b" connected, "/a/b/c" yields "/a/b".
std::optional<DKConnectedFoldersContainer::Folder> DKConnectedFoldersContainer::folderForPathLocked(const std::string& path) const
{
    std::optional<Folder> found;
    if (path.empty())
        return found;
    for (const auto& [driveId, folders] : m_folders)
        for (const auto& [local, volume] : folders)
            if (CloudPath::isAtOrBelowPlain(path, local) && (!found || local.size() > found->localPath.size()))
                found = Folder{local, volume};
    return found;
}

std::optional<std::string> DKConnectedFoldersContainer::connectedFolderForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    auto folder = folderForPathLocked(CloudPath::plain(path));
    return folder ? std::optional<std::string>(folder->localPath) : std::nullopt;
}

std::optional<std::string> DKConnectedFoldersContainer::cloudUrlForPath(const std::string& path) const
{
    const auto plain = CloudPath::plain(path);
    MutexLock lock(m_mutex);
    auto folder = folderForPathLocked(plain);
    if (!folder || folder->volumePath.empty())
        return std::nullopt;
    // With "/u/Docs" connected to "/Shared/Docs", "/u/Docs/a.txt" leaves "/a.txt" and gives
    // "/Shared/Docs/a.txt"; the folder itself leaves an empty rest.
    auto rest = plain.substr(folder->localPath.size());
    // Avoids a doubled slash: the volume path "/" and the rest "/a.txt" give "/a.txt".
    if (folder->volumePath.ends_with('/') && rest.starts_with('/'))
        rest.erase(0, 1);
    return folder->volumePath + rest;
}

bool DKConnectedFoldersContainer::isConnectedFolderParent(const std::string& path) const
{
    const auto plain = CloudPath::plain(path);
    if (plain.empty())
        return false;
    MutexLock lock(m_mutex);
    // The folder itself does not count: with only "/a/b" connected, "/a" is a parent and "/a/b" is
    // not.
    for (const auto& [driveId, folders] : m_folders)
        for (const auto& [local, volume] : folders)
            if (local != plain && CloudPath::isAtOrBelowPlain(local, plain))
                return true;
    return false;
}

bool DKConnectedFoldersContainer::isConnectedFolderChild(const std::string& path) const
{
    const auto plain = CloudPath::plain(path);
    MutexLock lock(m_mutex);
    // A connected folder is no child of itself, but it is one when it lies below another: "/a/b"
    // counts if "/a" is connected too.
    for (const auto& [driveId, folders] : m_folders)
        for (const auto& [local, volume] : folders)
            if (local != plain && CloudPath::isAtOrBelowPlain(plain, local))
                return true;
    return false;
}

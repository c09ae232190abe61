// The connected folders of the mounted drives as the extension knows them: for each, the local folder and
// the matching folder on its drive's volume. It answers where a local item lies on a volume, and whether
// a local folder is a connected folder's top, inside one or above one. Local paths are compared in their
// plain form (whole components, letter case counts, a trailing or doubled slash makes no difference).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/Mutex.h"

// Owner: the mirror. Thread-safe: all methods, under m_mutex; nothing is called out.
class DKConnectedFoldersContainer {
public:
    struct Folder {
        std::string localPath;   // precomposed
        std::string volumePath;  // the folder on the drive's volume
    };

    // Replaces the drive's folders.
    void setConnectedFolders(const std::string& driveId, std::vector<Folder> folders);
    void addConnectedFolder(const std::string& driveId, Folder folder);
    void removeConnectedFolder(const std::string& driveId, const std::string& localPath);
    // Forgets every drive's folders (a new drives list; each drive's own load brings them back).
    void removeAll();

    // The deepest connected folder (its local path in plain form) that is the path or holds it, at any depth.
    std::optional<std::string> connectedFolderForPath(const std::string& path) const;
    // The path's counterpart on the drive's volume when it lies in a connected folder, else none.
    std::optional<std::string> cloudUrlForPath(const std::string& path) const;
    // Whether a connected folder lies strictly below the path.
    bool isConnectedFolderParent(const std::string& path) const;
    // Whether the path lies strictly below a connected folder's top.
    bool isConnectedFolderChild(const std::string& path) const;

private:
    std::optional<Folder> folderForPathLocked(const std::string& path) const REQUIRES(m_mutex);

    mutable Mutex m_mutex;
    // Drive id -> local path -> volume path.
    std::map<std::string, std::map<std::string, std::string>> m_folders GUARDED_BY(m_mutex);
};

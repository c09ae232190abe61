// Per drive id, the folders whose content comes from an on-premises appliance (as the daemon reports
// their paths). A folder covers the folders below it: adding one drops those. Shared by the application
// and the file-system daemon, which detects the folders.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Dispatch/Mutex.h"

// Thread-safe: m_mutex guards the map.
class DKVortiqSyncedContainer {
public:
    // False when the folder is already there; otherwise drops the drive's folders below it and adds it.
    bool addSyncedFolder(const std::string& folder, const std::string& driveId);
    // True when the folder was there (it is removed).
    bool removeSyncedFolder(const std::string& folder, const std::string& driveId);
    void removeAllSyncedFolders(const std::string& driveId);
    std::vector<std::string> syncedFoldersForDriveId(const std::string& driveId) const;
    // Whether the path is a stored folder of the drive or lies below one.
    bool isUnderSyncedFolder(const std::string& path, const std::string& driveId) const;
    // The stored folder of the drive that is the path or lies above it.
    std::optional<std::string> syncedFolderForPath(const std::string& path, const std::string& driveId) const;

private:
    mutable Mutex m_mutex;
    std::map<std::string, std::set<std::string>> m_folders GUARDED_BY(m_mutex);
};

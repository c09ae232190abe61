// Appliance-synced folders and host values.
#include "Services/DrivesService/Hosts/DKVortiqSyncedContainer.h"

#include "Services/DrivesService/Hosts/HostEntry.h"

bool DKVortiqSyncedContainer::addSyncedFolder(const std::string& folder, const std::string& driveId)
{
    std::lock_guard lock(m_mutex);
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
    std::lock_guard lock(m_mutex);
    auto found = m_folders.find(driveId);
    return found != m_folders.end() && found->second.erase(folder) > 0;
}

std::vector<std::string> DKVortiqSyncedContainer::syncedFoldersForDriveId(const std::string& driveId) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_folders.find(driveId);
    if (found == m_folders.end())
        return {};
    return {found->second.begin(), found->second.end()};
}

std::int64_t HostEntry::hostStatusFromServiceStatus(std::int64_t state)
{
    switch (state) {
    case 0: return undetermined;
    case 1: return unreachable;
    case 2: return unhealthy;
    case 3: return notSupported;
    case 4: return availableOnline;
    case 5: return availableOffline;
    default: return availableOnline;
    }
}

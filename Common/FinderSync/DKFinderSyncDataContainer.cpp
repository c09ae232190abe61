#include "Common/FinderSync/DKFinderSyncDataContainer.h"

#include <cstdio>

#include "Common/FileManager/PathPredicates.h"
#include "Common/Unicode/Unicode.h"

void DKFinderSyncDataContainer::updateDrivesForDictionary(const nlohmann::json& drives)
{
    std::vector<std::shared_ptr<DKSyncDriveContainer>> containers;
    if (drives.is_object() || drives.is_array()) {
        for (const auto& value : drives) {
            auto drive = Drive::decodeFrom(value);
            if (!drive || !*drive)
                continue;
            (m_logger ? m_logger : Logger::sharedLogger())
                ->debug("Updating drive", {{"driveId", (*drive)->driveID()}, {"mountPoint", (*drive)->mountPoint}});
            containers.push_back(std::make_shared<DKSyncDriveContainer>(std::move(*drive)));
        }
    }
    RecursiveMutexLock lock(m_mutex);
    m_containers = std::move(containers);
}

std::vector<std::shared_ptr<DKSyncDriveContainer>> DKFinderSyncDataContainer::containers() const
{
    RecursiveMutexLock lock(m_mutex);
    return m_containers;
}

std::vector<std::string> DKFinderSyncDataContainer::driveIDs() const
{
    RecursiveMutexLock lock(m_mutex);
    std::vector<std::string> ids;
    for (const auto& container : m_containers)
        ids.push_back(container->drive()->driveID());
    return ids;
}

std::set<std::string> DKFinderSyncDataContainer::driveMountURLs() const
{
    RecursiveMutexLock lock(m_mutex);
    std::set<std::string> urls;
    for (const auto& container : m_containers) {
        const auto& mountPoint = container->drive()->mountPoint;
        if (!mountPoint.empty())
            urls.insert("file://" + mountPoint + (mountPoint.ends_with("/") ? "" : "/"));
    }
    return urls;
}

bool DKFinderSyncDataContainer::isAnyDriveMounted() const
{
    RecursiveMutexLock lock(m_mutex);
    for (const auto& container : m_containers)
        if (container->drive()->mountStatus)
            return true;
    return false;
}

std::shared_ptr<DKSyncDriveContainer> DKFinderSyncDataContainer::driveContainerForID(const std::string& driveId) const
{
    RecursiveMutexLock lock(m_mutex);
    for (const auto& container : m_containers)
        if (container->drive()->driveID() == driveId)
            return container;
    return nullptr;
}

std::shared_ptr<DKSyncDriveContainer> DKFinderSyncDataContainer::driveContainerForPath(const std::string& path) const
{
    RecursiveMutexLock lock(m_mutex);
    for (const auto& container : m_containers) {
        const auto& mountPoint = container->drive()->mountPoint;
        if (!mountPoint.empty() && hasPrefixPath(path, Unicode::precomposed(mountPoint)))
            return container;
    }
    return nullptr;
}

std::string DKFinderSyncDataContainer::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    RecursiveMutexLock lock(m_mutex);
    std::string text = std::string(address) + " (";
    for (size_t i = 0; i < m_containers.size(); ++i)
        text += (i ? ", " : "") + m_containers[i]->description();
    return text + ")";
}

// One per-drive container (subscribed paths and sync-path statuses) for every mounted drive, rebuilt
// whenever the list of drives arrives, and which drive a path belongs to.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"
#include "Common/OfflinePaths/DKSyncDriveContainer.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: every operation runs under the container's own recursive lock; results are copies; the
// drive containers handed out guard their own state.
class DKFinderSyncDataContainer {
public:
    explicit DKFinderSyncDataContainer(std::shared_ptr<Logger> logger = nullptr) : m_logger(std::move(logger)) {}

    // The values are drives in their JSON form; one that does not decode is skipped silently.
    void updateDrivesForDictionary(const nlohmann::json& drives);
    std::vector<std::shared_ptr<DKSyncDriveContainer>> containers() const;
    std::vector<std::string> driveIDs() const;
    // "file://<mount point>/" per drive with a mount point.
    std::set<std::string> driveMountURLs() const;
    bool isAnyDriveMounted() const;
    // Exact drive id.
    std::shared_ptr<DKSyncDriveContainer> driveContainerForID(const std::string& driveId) const;
    // The first drive whose mount point (precomposed) leads the path, whole components without regard to case.
    std::shared_ptr<DKSyncDriveContainer> driveContainerForPath(const std::string& path) const;
    std::string description() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    mutable RecursiveMutex m_mutex;
    std::vector<std::shared_ptr<DKSyncDriveContainer>> m_containers GUARDED_BY(m_mutex);
};

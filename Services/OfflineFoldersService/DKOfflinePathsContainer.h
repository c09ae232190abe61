// The application's offline state of every drive: one DKSubscribedPathsContainer per drive id, made on
// first use and kept for the rest of the run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Models/SubscribedPath.h"
#include "Common/OfflinePaths/DKSubscribedPathsContainer.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_mutex guards the table only; a drive's container locks itself.
class DKOfflinePathsContainer {
public:
    std::shared_ptr<DKSubscribedPathsContainer> containerForDriveID(const std::string& driveId);
    std::vector<SubscribedPath> subscribedPathsForDriveID(const std::string& driveId);
    std::vector<SubscribedPath> syncPathStatusesForDriveID(const std::string& driveId);
    void setSubscribedPaths(std::vector<SubscribedPath> paths, const std::string& driveId);
    std::vector<SubscribedPath> updateSyncPathStatuses(const std::vector<SubscribedPath>& statuses,
                                                       const std::string& driveId);
    void movePathFromSource(const SubscribedPath& source, const SubscribedPath& destination, const std::string& driveId);
    void deleteSyncPath(const SubscribedPath& path, const std::string& driveId);

private:
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::map<std::string, std::shared_ptr<DKSubscribedPathsContainer>> m_containers GUARDED_BY(m_mutex);
};

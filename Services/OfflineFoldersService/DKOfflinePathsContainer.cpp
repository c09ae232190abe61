// The per-drive containers, made on first use.
#include "Services/OfflineFoldersService/DKOfflinePathsContainer.h"

std::shared_ptr<DKSubscribedPathsContainer> DKOfflinePathsContainer::containerForDriveID(const std::string& driveId)
{
    MutexLock lock(m_mutex);
    auto& container = m_containers[driveId];
    if (!container)
        container = std::make_shared<DKSubscribedPathsContainer>();
    return container;
}

std::vector<SubscribedPath> DKOfflinePathsContainer::subscribedPathsForDriveID(const std::string& driveId)
{
    return containerForDriveID(driveId)->subscribedPaths();
}

std::vector<SubscribedPath> DKOfflinePathsContainer::syncPathStatusesForDriveID(const std::string& driveId)
{
    return containerForDriveID(driveId)->syncPaths();
}

void DKOfflinePathsContainer::setSubscribedPaths(std::vector<SubscribedPath> paths, const std::string& driveId)
{
    containerForDriveID(driveId)->setSubscribedPaths(std::move(paths));
}

std::vector<SubscribedPath> DKOfflinePathsContainer::updateSyncPathStatuses(const std::vector<SubscribedPath>& statuses,
                                                                            const std::string& driveId)
{
    return containerForDriveID(driveId)->updateSyncPaths(statuses);
}

void DKOfflinePathsContainer::movePathFromSource(const SubscribedPath& source, const SubscribedPath& destination,
                                                 const std::string& driveId)
{
    containerForDriveID(driveId)->moveSubscribedPath(source, destination);
}

void DKOfflinePathsContainer::deleteSyncPath(const SubscribedPath& path, const std::string& driveId)
{
    containerForDriveID(driveId)->invalidateSyncPaths({path});
}

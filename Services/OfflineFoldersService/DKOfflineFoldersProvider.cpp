// Offline-folder and connected-folder rows.
#include "Services/OfflineFoldersService/DKOfflineFoldersProvider.h"

#include <algorithm>

#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"

DKOfflineFoldersProvider::DKOfflineFoldersProvider(std::shared_ptr<DKDrivesService> drivesService,
                                                   std::shared_ptr<DKOfflineService> offlineService,
                                                   std::shared_ptr<DKFolderSizeProvider> sizeProvider)
    : m_drivesService(std::move(drivesService))
    , m_offlineService(std::move(offlineService))
    , m_sizeProvider(std::move(sizeProvider))
{
}

OfflineFolderState DKOfflineFoldersProvider::stateOf(const SubscribedPath& entry, const std::vector<SubscribedPath>& all)
{
    switch (entry.status()) {
    case SubscribedPathStatus::synced:
    case SubscribedPathStatus::itemSynced: {
        bool partial = std::any_of(all.begin(), all.end(), [&](const SubscribedPath& other) {
            return other.status() == SubscribedPathStatus::excluded && OfflinePathRelations::isAtOrUnder(other.path(), entry.path());
        });
        return partial ? OfflineFolderState::partiallySynced : OfflineFolderState::synced;
    }
    case SubscribedPathStatus::unsubscribing: return OfflineFolderState::unsubscribing;
    default: return OfflineFolderState::syncInProgress;
    }
}

std::vector<OfflineFoldersEntry> DKOfflineFoldersProvider::offlineFoldersForDrive(const std::shared_ptr<const Drive>& drive) const
{
    std::vector<OfflineFoldersEntry> rows;
    auto all = m_offlineService->subscribedPathsForDriveID(drive->driveID());
    for (const auto& entry : all) {
        if (entry.status() == SubscribedPathStatus::excluded)
            continue;
        auto size = static_cast<std::int64_t>(m_sizeProvider->sizeForSubscribedPath(entry, drive->driveID()));
        rows.emplace_back(drive, entry, size, stateOf(entry, all));
    }
    return rows;
}

std::vector<OfflineFoldersEntry> DKOfflineFoldersProvider::offlineFolders() const
{
    std::vector<OfflineFoldersEntry> rows;
    if (!m_drivesService)
        return rows;
    for (const auto& [uuid, drive] : m_drivesService->loadedDrives()) {
        if (!m_drivesService->isDriveMounted(uuid))
            continue;
        auto driveRows = offlineFoldersForDrive(drive);
        rows.insert(rows.end(), std::make_move_iterator(driveRows.begin()), std::make_move_iterator(driveRows.end()));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const OfflineFoldersEntry& first, const OfflineFoldersEntry& second) {
        if (first.state() != second.state())
            return first.state() < second.state();
        return first.size() > second.size();
    });
    return rows;
}

std::vector<ConnectedFoldersEntry> DKOfflineFoldersProvider::connectedFolders(const std::optional<Drive>& sourceDrive) const
{
    std::vector<ConnectedFoldersEntry> rows;
    if (!m_drivesService)
        return rows;
    for (const auto& [uuid, drive] : m_drivesService->loadedDrives()) {
        if (sourceDrive && sourceDrive->driveID() != drive->driveID())
            continue;
        if (!m_drivesService->isDriveMounted(uuid))
            continue;
        for (const auto& folder : m_offlineService->connectedFoldersForDriveID(drive->driveID()))
            rows.emplace_back(drive, folder, static_cast<std::int64_t>(m_sizeProvider->sizeForPath(folder.localPath())));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ConnectedFoldersEntry& first, const ConnectedFoldersEntry& second) { return first.size() > second.size(); });
    return rows;
}

bool DKOfflineFoldersProvider::isConnectedCloudFolder(const std::string& cloudPath, const Drive& drive) const
{
    for (const auto& folder : m_offlineService->connectedFoldersForDriveID(drive.driveID()))
        if (OfflinePathRelations::equals(folder.cloudPath(), cloudPath))
            return true;
    return false;
}

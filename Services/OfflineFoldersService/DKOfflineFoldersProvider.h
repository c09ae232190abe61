// The rows of the offline-folders and connected-folders lists: every mounted drive's offline folders with
// their size and state, and connected folders with the size of the local folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/ConnectedFolder.h"
#include "Common/Models/ConnectedFoldersEntry.h"
#include "Common/Models/OfflineFoldersEntry.h"
#include "Services/OfflineFoldersService/DKFolderSizeProvider.h"

class DKDrivesService;
class DKOfflineService;

// Thread-safe; keeps no rows between calls. Measures sizes on the caller's thread.
class DKOfflineFoldersProvider {
public:
    DKOfflineFoldersProvider(std::shared_ptr<DKDrivesService> drivesService, std::shared_ptr<DKOfflineService> offlineService,
                             std::shared_ptr<DKFolderSizeProvider> sizeProvider);

    // Every mounted drive's offline folders: by state (syncing, removing, synced, partially synced), then
    // by size, largest first. Excluded sub-folders get no row.
    std::vector<OfflineFoldersEntry> offlineFolders() const;
    std::vector<OfflineFoldersEntry> offlineFoldersForDrive(const std::shared_ptr<const Drive>& drive) const;
    // The state a subscription lists with.
    static OfflineFolderState stateOf(const SubscribedPath& entry, const std::vector<SubscribedPath>& all);

    // The connected folders of the source drive (only when it is mounted), or of every mounted drive;
    // largest first.
    std::vector<ConnectedFoldersEntry> connectedFolders(const std::optional<Drive>& sourceDrive) const;
    bool isConnectedCloudFolder(const std::string& cloudPath, const Drive& drive) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKOfflineService> m_offlineService;
    const std::shared_ptr<DKFolderSizeProvider> m_sizeProvider;
};

// Offline and connected folders for the command line.
#include "Services/CommandLineService/CommandLineFolderListingsAdapter.h"

#include "Services/OfflineFoldersService/DKOfflineFoldersProvider.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"

CommandLineFolderListingsAdapter::CommandLineFolderListingsAdapter(std::shared_ptr<DKOfflineService> offlineService,
                                                                   std::shared_ptr<DKOfflineFoldersProvider> provider)
    : m_offlineService(std::move(offlineService))
    , m_provider(std::move(provider))
{
}

Expected<std::vector<CommandLineOfflineFolderEntry>> CommandLineFolderListingsAdapter::offlineFolders()
{
    std::vector<CommandLineOfflineFolderEntry> entries;
    for (const auto& row : m_provider->offlineFolders())
        entries.push_back({row.drive().driveName, row.subscribedPath().path(), row.size(), static_cast<std::int64_t>(row.state())});
    return entries;
}

Expected<std::vector<CommandLineConnectedFolderEntry>> CommandLineFolderListingsAdapter::connectedFolders(
    const std::optional<Drive>& sourceDrive)
{
    if (sourceDrive)
        m_offlineService->fetchConnectedFoldersForDriveID(sourceDrive->driveID());
    else
        m_offlineService->reloadConnectedFolders();
    std::vector<CommandLineConnectedFolderEntry> entries;
    for (const auto& row : m_provider->connectedFolders(sourceDrive))
        entries.push_back({row.drive().driveName, row.connectedFolder().localPath(), row.connectedFolder().cloudPath(), row.size()});
    return entries;
}

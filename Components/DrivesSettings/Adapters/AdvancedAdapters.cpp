#include "Components/DrivesSettings/Adapters/AdvancedAdapters.h"

#include <filesystem>

#include "Common/Logger/Logger.h"
#include "Components/DrivesSettings/Adapters/EventsRefreshListener.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"

namespace {

// The bytes of the files below a folder (links not followed); what cannot be read counts nothing.
std::int64_t folderSize(const std::string& path)
{
    std::error_code error;
    std::int64_t total = 0;
    std::filesystem::recursive_directory_iterator it(path, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored))
            total += static_cast<std::int64_t>(it->file_size(ignored));
    }
    return total;
}

}  // namespace

DriveHostsSupervisor::DriveHostsSupervisor(std::shared_ptr<DKDriveHosts> hosts) : m_hosts(std::move(hosts)) {}

void DriveHostsSupervisor::connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool)> completion)
{
    if (!m_hosts) {
        if (completion)
            completion(false);
        return;
    }
    m_hosts->connectToHost(host, drive, std::move(completion));
}

void DriveHostsSupervisor::refreshHostsForDrive(const Drive& drive)
{
    if (m_hosts)
        m_hosts->refreshHostsForDrive(drive);
}

HostsRefreshState DriveHostsSupervisor::refreshStateForDrive(const Drive& drive)
{
    return m_hosts ? m_hosts->refreshStateForDrive(drive) : HostsRefreshState::successWithTimestamp(std::chrono::system_clock::now());
}

std::shared_ptr<DriveHostsProvider> DriveHostsProvider::create(std::shared_ptr<DKDriveHosts> hosts, std::string driveUUID,
                                                               const std::shared_ptr<OVListenersDispatcher>& dispatcher)
{
    auto provider = std::shared_ptr<DriveHostsProvider>(new DriveHostsProvider(std::move(hosts), std::move(driveUUID)));
    provider->m_listener = EventsRefreshListener::listen(
        dispatcher, provider->m_notifier,
        {OVEventType::of<DrivesServiceDiscoveredServicesUpdatedEvent>(), OVEventType::of<DrivesServiceEvent>()},
        [uuid = provider->m_driveUUID](const OVEvent& event) {
            if (auto* discovered = dynamic_cast<const DrivesServiceDiscoveredServicesUpdatedEvent*>(&event))
                return discovered->driveID == uuid;
            return true;  // any drive change: its connected host may be the one shown
        });
    return provider;
}

DriveHostsProvider::DriveHostsProvider(std::shared_ptr<DKDriveHosts> hosts, std::string driveUUID)
    : m_hosts(std::move(hosts)), m_driveUUID(std::move(driveUUID)), m_notifier(RefreshNotifier::create())
{
}

void DriveHostsProvider::load(const ResultsPage&, Completion completion)
{
    if (!completion)
        return;
    auto hosts = m_hosts ? m_hosts->discoveredServicesForDrive(m_driveUUID) : std::nullopt;
    completion({hosts.value_or(std::vector<HostEntry>())}, std::nullopt);
}

std::shared_ptr<ConnectedFoldersListProvider> ConnectedFoldersListProvider::create(std::shared_ptr<DKOfflineService> offlineService,
                                                                                   std::shared_ptr<const Drive> drive,
                                                                                   const std::shared_ptr<OVListenersDispatcher>& dispatcher)
{
    auto provider = std::shared_ptr<ConnectedFoldersListProvider>(new ConnectedFoldersListProvider(std::move(offlineService), std::move(drive)));
    provider->m_listener = EventsRefreshListener::listen(
        dispatcher, provider->m_notifier, {OVEventType::of<DKOfflineServiceConnectedFoldersAmountChangedEvent>()},
        [uuid = provider->m_drive->driveUUID](const OVEvent& event) {
            auto* changed = dynamic_cast<const DKOfflineServiceConnectedFoldersAmountChangedEvent*>(&event);
            return !changed || changed->driveId == uuid;
        });
    return provider;
}

ConnectedFoldersListProvider::ConnectedFoldersListProvider(std::shared_ptr<DKOfflineService> offlineService, std::shared_ptr<const Drive> drive)
    : m_offlineService(std::move(offlineService)), m_drive(std::move(drive)), m_notifier(RefreshNotifier::create())
{
}

void ConnectedFoldersListProvider::load(const ResultsPage&, Completion completion)
{
    if (!completion)
        return;
    auto folders = m_offlineService ? m_offlineService->connectedFoldersForDriveID(m_drive->driveUUID) : std::vector<ConnectedFolder>();
    m_queue->async([drive = m_drive, folders = std::move(folders), completion = std::move(completion)] {
        std::vector<ConnectedFoldersEntry> entries;
        for (const auto& folder : folders)
            entries.emplace_back(drive, folder, folderSize(folder.localPath()));
        completion({std::move(entries)}, std::nullopt);
    });
}

OfflineServiceConnectedFoldersManager::OfflineServiceConnectedFoldersManager(std::shared_ptr<DKOfflineService> offlineService)
    : m_offlineService(std::move(offlineService))
{
}

void OfflineServiceConnectedFoldersManager::refreshConnectedFolders(const std::string& driveId)
{
    if (m_offlineService)
        m_offlineService->fetchConnectedFoldersForDriveID(driveId);
}

void OfflineServiceConnectedFoldersManager::connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive,
                                                          int source, std::function<void(const Status&)> completion)
{
    if (!m_offlineService) {
        if (completion)
            completion(makeUnexpected(Error::make(DKOfflineService::kConnectedFoldersErrorDomain, -1, "Connected folders are not available")));
        return;
    }
    auto service = m_offlineService;
    auto driveId = drive.driveUUID;
    m_offlineService->connectFolder(localPath, cloudPath, driveId, true, source,
                                    [service = std::weak_ptr<DKOfflineService>(service), driveId, completion](const Status& result) {
                                        // The list follows the engine's new answer.
                                        if (auto shown = service.lock(); shown && result)
                                            shown->fetchConnectedFoldersForDriveID(driveId);
                                        if (completion)
                                            completion(result);
                                    });
}

void OfflineServiceConnectedFoldersManager::disconnectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive,
                                                             int source)
{
    if (!m_offlineService) {
        Logger::sharedLogger()->error("Connected folder could not be disconnected", {{"drive", drive.driveUUID}, {"localPath", localPath}});
        return;
    }
    auto driveId = drive.driveUUID;
    m_offlineService->disconnectFolderAsking(localPath, cloudPath, driveId, source,
                                             [service = std::weak_ptr<DKOfflineService>(m_offlineService), driveId](const Status& result) {
                                                 if (auto shown = service.lock(); shown && result)
                                                     shown->fetchConnectedFoldersForDriveID(driveId);
                                             });
}

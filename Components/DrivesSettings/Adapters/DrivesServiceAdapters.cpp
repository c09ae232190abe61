#include "Components/DrivesSettings/Adapters/DrivesServiceAdapters.h"

#include <algorithm>

#include "Components/DrivesSettings/Adapters/EventsRefreshListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/DrivesService/PendingDrive.h"

namespace {

// The connector's and remover's answers, moved to the main queue whatever queue they arrive on.
std::function<void(bool, std::shared_ptr<Drive>, std::optional<Error>)> onMain(DispatchQueuePtr mainQueue,
                                                                               std::function<void(bool, std::optional<Error>)> completion)
{
    return [mainQueue = std::move(mainQueue), completion = std::move(completion)](bool success, std::shared_ptr<Drive>,
                                                                                  std::optional<Error> error) {
        if (!completion)
            return;
        mainQueue->async([completion, success, error = std::move(error)] { completion(success, error); });
    };
}

}  // namespace

DriveConnectorAdapter::DriveConnectorAdapter(std::shared_ptr<DKDriveConnector> connector, DispatchQueuePtr mainQueue)
    : m_connector(std::move(connector)), m_mainQueue(std::move(mainQueue))
{
}

void DriveConnectorAdapter::connect(const std::shared_ptr<Drive>& drive, Completion completion)
{
    m_connector->connect(drive, onMain(m_mainQueue, std::move(completion)));
}

void DriveConnectorAdapter::disconnect(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, bool shouldReconnect,
                                       Completion completion)
{
    m_connector->disconnect(drive, forceIfNeeded, shouldReconnect, onMain(m_mainQueue, std::move(completion)));
}

void DriveConnectorAdapter::forceDisconnect(const std::shared_ptr<Drive>& drive, Completion completion)
{
    m_connector->forceDisconnect(drive, onMain(m_mainQueue, std::move(completion)));
}

DriveRemoverAdapter::DriveRemoverAdapter(std::shared_ptr<DKDriveRemover> remover, DispatchQueuePtr mainQueue)
    : m_remover(std::move(remover)), m_mainQueue(std::move(mainQueue))
{
}

void DriveRemoverAdapter::remove(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, Completion completion)
{
    m_remover->remove(drive, forceIfNeeded, onMain(m_mainQueue, std::move(completion)));
}

void DriveRemoverAdapter::removePendingDrive(const std::string& pendingDriveID, Completion completion)
{
    m_remover->removePendingDrive(pendingDriveID);
    if (completion)
        m_mainQueue->async([completion] { completion(true, std::nullopt); });
}

std::shared_ptr<DrivesServiceDrivesProvider> DrivesServiceDrivesProvider::create(std::shared_ptr<DKDrivesService> drivesService,
                                                                                 const std::shared_ptr<OVListenersDispatcher>& dispatcher)
{
    auto provider = std::shared_ptr<DrivesServiceDrivesProvider>(new DrivesServiceDrivesProvider(std::move(drivesService)));
    provider->m_listener = EventsRefreshListener::listen(
        dispatcher, provider->m_notifier,
        {OVEventType::of<DrivesServiceEvent>(), OVEventType::of<DrivesServiceSavedDriveEvent>(), OVEventType::of<PendingDriveEvent>()});
    return provider;
}

DrivesServiceDrivesProvider::DrivesServiceDrivesProvider(std::shared_ptr<DKDrivesService> drivesService)
    : m_drivesService(std::move(drivesService)), m_notifier(RefreshNotifier::create())
{
}

std::vector<DrivesListItem> DrivesServiceDrivesProvider::items() const
{
    std::vector<DrivesListItem> drives;
    std::vector<DrivesListItem> pending;
    if (!m_drivesService)
        return drives;
    for (const auto& [uuid, drive] : m_drivesService->loadedDrives())
        if (drive)
            drives.push_back(DrivesListItem::ofDrive(drive, drive->mountStatus || m_drivesService->isDriveMounted(uuid)));
    for (const auto& [id, drive] : m_drivesService->loadedPendingDrives())
        if (drive)
            pending.push_back(DrivesListItem::ofPendingDrive({drive->driveID, drive->driveName, drive->domainUrl()}));
    auto byName = [](const DrivesListItem& left, const DrivesListItem& right) { return left.name() < right.name(); };
    std::stable_sort(drives.begin(), drives.end(), byName);
    std::stable_sort(pending.begin(), pending.end(), byName);
    drives.insert(drives.end(), pending.begin(), pending.end());
    return drives;
}

void DrivesServiceDrivesProvider::load(const ResultsPage&, Completion completion)
{
    if (completion)
        completion({items()}, std::nullopt);
}

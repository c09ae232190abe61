/*
 * Feeds the offline-folders page from the offline service and passes its removals back. The list
 * provider reads the folders anew on each load, and an event listener tells the page when to load
 * again. The manager forwards the paths with the drive's identifier and keeps no state beyond the
 * service.
 */
#include "Components/DrivesSettings/Adapters/OfflineFoldersAdapters.h"

#include "Components/DrivesSettings/Adapters/EventsRefreshListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/OfflineFoldersService/DKOfflineFoldersProvider.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"

std::shared_ptr<OfflineFoldersListProvider> OfflineFoldersListProvider::create(std::shared_ptr<DKOfflineFoldersProvider> folders,
                                                                               const std::shared_ptr<OVListenersDispatcher>& dispatcher)
{
    // The constructor is private, which rules out std::make_shared here.
    auto provider = std::shared_ptr<OfflineFoldersListProvider>(new OfflineFoldersListProvider(std::move(folders)));
    // The listener gets the notifier as a weak pointer, so the provider's ownership of the
    // listener makes no cycle.
    provider->m_listener = EventsRefreshListener::listen(
        dispatcher, provider->m_notifier,
        {OVEventType::of<DKOfflineServiceUpdateSubscriptionStatusEvent>(), OVEventType::of<DKOfflineServiceSubscribtionAddedEvent>(),
         OVEventType::of<DrivesServiceEvent>()});
    return provider;
}

OfflineFoldersListProvider::OfflineFoldersListProvider(std::shared_ptr<DKOfflineFoldersProvider> folders)
    : m_folders(std::move(folders)), m_notifier(RefreshNotifier::create())
{
}

void OfflineFoldersListProvider::load(const ResultsPage&, Completion completion)
{
    if (!completion)
        return;
    // Without a folders source the page gets an empty list and no error.
    completion({m_folders ? m_folders->offlineFolders() : std::vector<OfflineFoldersEntry>()}, std::nullopt);
}

OfflineServiceFoldersManager::OfflineServiceFoldersManager(std::shared_ptr<DKOfflineService> offlineService)
    : m_offlineService(std::move(offlineService))
{
}

void OfflineServiceFoldersManager::unsubscribe(const std::vector<std::string>& cloudPaths, const Drive& drive)
{
    // The caller gets no result: a missing service and a refused removal both end only in this log
    // entry.
    if (!m_offlineService || !m_offlineService->unsubscribePaths(cloudPaths, drive.driveID()))
        Logger::sharedLogger()->error("Folders could not be removed from offline use",
                                      {{"drive", drive.driveID()}, {"paths", cloudPaths}});
}

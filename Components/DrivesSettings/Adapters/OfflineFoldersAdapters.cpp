#include "Components/DrivesSettings/Adapters/OfflineFoldersAdapters.h"

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/OfflineFoldersService/DKOfflineFoldersProvider.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"

namespace {

class NotifyingListener final : public OVEventListener {
public:
    explicit NotifyingListener(std::weak_ptr<RefreshNotifier> notifier) : m_notifier(std::move(notifier)) {}
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>&) override
    {
        if (auto notifier = m_notifier.lock())
            notifier->notify();
    }

private:
    const std::weak_ptr<RefreshNotifier> m_notifier;
};

}  // namespace

std::shared_ptr<OfflineFoldersListProvider> OfflineFoldersListProvider::create(std::shared_ptr<DKOfflineFoldersProvider> folders,
                                                                               const std::shared_ptr<OVListenersDispatcher>& dispatcher)
{
    auto provider = std::shared_ptr<OfflineFoldersListProvider>(new OfflineFoldersListProvider(std::move(folders)));
    auto listener = std::make_shared<NotifyingListener>(provider->m_notifier);
    if (dispatcher) {
        dispatcher->addListener(listener, OVEventType::of<DKOfflineServiceUpdateSubscriptionStatusEvent>());
        dispatcher->addListener(listener, OVEventType::of<DKOfflineServiceSubscribtionAddedEvent>());
        dispatcher->addListener(listener, OVEventType::of<DrivesServiceEvent>());
    }
    provider->m_listener = listener;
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
    completion({m_folders ? m_folders->offlineFolders() : std::vector<OfflineFoldersEntry>()}, std::nullopt);
}

OfflineServiceFoldersManager::OfflineServiceFoldersManager(std::shared_ptr<DKOfflineService> offlineService)
    : m_offlineService(std::move(offlineService))
{
}

void OfflineServiceFoldersManager::unsubscribe(const std::vector<std::string>& cloudPaths, const Drive& drive)
{
    if (!m_offlineService || !m_offlineService->unsubscribePaths(cloudPaths, drive.driveID()))
        Logger::sharedLogger()->error("Folders could not be removed from offline use",
                                      {{"drive", drive.driveID()}, {"paths", cloudPaths}});
}

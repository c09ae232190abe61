// The drives view for windows and tools.
#include "Components/AccountsProvider/DKDrivesProvider.h"

#include <typeinfo>

#include "Common/Logger/Logger.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

std::shared_ptr<DKDrivesProvider> DKDrivesProvider::create(std::shared_ptr<DKDrivesService> drivesService,
                                                           std::shared_ptr<OVListenersDispatcher> listenersDispatcher,
                                                           DispatchQueuePtr eventsQueue)
{
    // Registration has to wait until a shared_ptr owns the provider, so it happens here and not in
    // the constructor. Without a dispatcher the provider still answers queries, but no event
    // reaches its observers.
    auto provider = std::shared_ptr<DKDrivesProvider>(new DKDrivesProvider(std::move(drivesService)));
    if (listenersDispatcher)
        listenersDispatcher->addListener(provider, std::optional<OVEventType>(), std::nullopt, eventsQueue);
    return provider;
}

DKDrivesProvider::DKDrivesProvider(std::shared_ptr<DKDrivesService> drivesService) : m_drivesService(std::move(drivesService)) {}

std::vector<std::shared_ptr<Drive>> DKDrivesProvider::configuredDrives() const
{
    std::vector<std::shared_ptr<Drive>> drives;
    for (const auto& [uuid, drive] : m_drivesService->loadedDrives())
        drives.push_back(drive);
    return drives;
}

std::vector<std::shared_ptr<Drive>> DKDrivesProvider::mountedDrives() const
{
    std::vector<std::shared_ptr<Drive>> drives;
    for (const auto& drive : configuredDrives())
        if (drive->mountStatus)
            drives.push_back(drive);
    return drives;
}

std::unique_ptr<DrivesObservationToken> DKDrivesProvider::observe(Observer observer)
{
    std::string key;
    {
        MutexLock lock(m_mutex);
        // The counter only grows, so a key is not reused and a late invalidation cannot end
        // someone else's observation. The first key is "1".
        key = std::to_string(++m_nextObserver);
        m_observers.emplace(key, std::move(observer));
    }
    std::weak_ptr<DKDrivesProvider> weak = weak_from_this();
    // The caller must keep the token, because its destructor ends the observation. The weak
    // reference lets a token outlive the provider; invalidating it then does nothing.
    return std::make_unique<DrivesObservationToken>([weak, key] {
        if (auto provider = weak.lock()) {
            MutexLock lock(provider->m_mutex);
            provider->m_observers.erase(key);
        }
    });
}

void DKDrivesProvider::loadWithPage(const std::function<void(const std::vector<DrivesTableRow>&)>& completion) const
{
    if (!completion)
        return;
    std::vector<DrivesTableRow> rows;
    // Each row has exactly one of its two pointers set, which is how a reader tells a loaded drive
    // from a pending one.
    for (const auto& drive : configuredDrives())
        rows.push_back({drive, nullptr});
    for (const auto& [id, pending] : m_drivesService->loadedPendingDrives())
        rows.push_back({nullptr, pending});
    completion(rows);
}

void DKDrivesProvider::setRefreshHandler(std::function<void()> handler)
{
    MutexLock lock(m_mutex);
    m_refreshHandler = std::move(handler);
}

void DKDrivesProvider::notifyRefresh()
{
    std::function<void()> handler;
    {
        MutexLock lock(m_mutex);
        // Calling a copy after the lock is released lets the handler call back into this object,
        // for instance to replace itself, without waiting on m_mutex.
        handler = m_refreshHandler;
    }
    if (handler)
        handler();
}

void DKDrivesProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    // Pending drives are rows of the table but not part of configuredDrives(), so only the refresh
    // handler is told and the observers are left out.
    if (dynamic_cast<const PendingDriveEvent*>(event.get())) {
        notifyRefresh();
        return;
    }
    auto driveEvent = dynamic_cast<const DrivesServiceEvent*>(event.get());
    // Token changes are drives-service events too, but change nothing a list shows.
    if (!driveEvent || dynamic_cast<const DrivesServiceTokenChangedEvent*>(event.get()))
        return;
    // One snapshot serves the log and the observers, so all of them see the same set even if the
    // drives change meanwhile.
    auto drives = configuredDrives();
    nlohmann::json states = nlohmann::json::object();
    // The states are keyed by name, so two drives with the same name show as one entry in the log,
    // with the state of the later one.
    for (const auto& drive : drives)
        states[drive->driveName] = drive->mountStatus ? "connected" : "disconnected";
    Logger::sharedLogger()->debug("Drives changed. Notify observers.",
                                  {{"event", typeid(*event).name()}, {"affectedDrive", driveEvent->drive ? driveEvent->drive->driveName : ""},
                                   {"drives", states}});
    notifyRefresh();
    std::vector<Observer> observers;
    {
        MutexLock lock(m_mutex);
        // Observers are copied under the lock and called after it, so one may add or end
        // observations from its callback. One ended during this round can still get this call. The
        // order follows the text keys, so "10" comes before "2".
        for (const auto& [key, observer] : m_observers)
            observers.push_back(observer);
    }
    for (const auto& observer : observers)
        observer(drives);
}

/*
 * Tells registered observers that cloud configuration or the set of drives may have changed, and
 * answers their questions about it. Events from the bus only trigger a round of callbacks; the
 * observers then ask the notifier, which combines the service's per-drive answers over the loaded
 * drives or passes them through. Observers are held weakly, so registering does not keep one
 * alive.
 */
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifier.h"

#include "Common/Constants/OVCloudConfigurationSyncPolicy.h"
#include "Common/EventBus/OVEventType.h"
#include "Services/CloudConfigurationService/CloudConfigurationUpdatedEvent.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

std::shared_ptr<DKCloudConfigurationUpdatesNotifier> DKCloudConfigurationUpdatesNotifier::create(
    std::shared_ptr<OVListenersDispatcher> listenersDispatcher,
    std::shared_ptr<DKCloudConfigurationService> cloudConfigurationService,
    std::shared_ptr<DKCloudConfigurationDrives> drivesService)
{
    // The notifier must be owned by a shared_ptr before events arrive, because notify() calls
    // shared_from_this().
    auto notifier = std::make_shared<DKCloudConfigurationUpdatesNotifier>(std::move(cloudConfigurationService),
                                                                          std::move(drivesService));
    if (listenersDispatcher) {
        listenersDispatcher->addListener(notifier, OVEventType::of<CloudConfigurationUpdatedEvent>());
        listenersDispatcher->addListener(notifier, OVEventType::of<DrivesServiceMountedDriveEvent>());
        listenersDispatcher->addListener(notifier, OVEventType::of<DrivesServiceRemovedDriveEvent>());
    }
    return notifier;
}

DKCloudConfigurationUpdatesNotifier::DKCloudConfigurationUpdatesNotifier(
    std::shared_ptr<DKCloudConfigurationService> cloudConfigurationService, std::shared_ptr<DKCloudConfigurationDrives> drivesService)
    : m_service(std::move(cloudConfigurationService)), m_drives(std::move(drivesService))
{
}

void DKCloudConfigurationUpdatesNotifier::registerObserver(const std::weak_ptr<DKCloudConfigurationUpdatesObserver>& observer)
{
    {
        RecursiveMutexLock lock(m_mutex);
        m_observers.push_back(observer);
    }
    // The new observer is called at once, so it can read the current state without waiting for an
    // event. The lock is released by then.
    if (auto alive = observer.lock())
        alive->cloudConfigurationUpdated(shared_from_this());
}

void DKCloudConfigurationUpdatesNotifier::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>&)
{
    // The event's content is not used, so all three event types lead to the same round.
    notify();
}

void DKCloudConfigurationUpdatesNotifier::notify()
{
    auto self = shared_from_this();
    // Held during the callbacks, so rounds from different threads do not overlap. The mutex is
    // recursive, which lets a callback register an observer on the same thread; the loop runs over
    // a copy, as that push_back could invalidate its iterators.
    RecursiveMutexLock lock(m_mutex);
    std::erase_if(m_observers, [](const auto& observer) { return observer.expired(); });
    auto observers = m_observers;  // an observer registering from its callback joins the next round
    for (const auto& observer : observers)
        if (auto alive = observer.lock())
            alive->cloudConfigurationUpdated(self);
}

// Every loaded drive must have it enabled, and a drive without a configuration counts as disabled.
// With no drives loaded the result is true.
bool DKCloudConfigurationUpdatesNotifier::isLocalizationEnabled()
{
    for (const auto& drive : m_drives->loadedDrives())
        if (!m_service->isLocalizationEnabled(*drive))
            return false;
    return true;
}

// One permitting drive is enough, so the result is false when no drives are loaded.
bool DKCloudConfigurationUpdatesNotifier::canMarkFoldersForOfflineAccess()
{
    for (const auto& drive : m_drives->loadedDrives())
        if (m_service->canUsersMarkFoldersForOfflineAccess(*drive))
            return true;
    return false;
}

bool DKCloudConfigurationUpdatesNotifier::canResetLocalization()
{
    auto drives = m_drives->loadedDrives();
    // While a drive still waits for its login the answer is false, whatever the loaded drives say.
    // After that one is enough: of two drives, one with localization on and one known to have it
    // off give true.
    if (m_drives->hasPendingDrives() || drives.empty())
        return false;
    for (const auto& drive : drives)
        if (m_service->canResetLocalization(*drive))
            return true;
    return false;
}

bool DKCloudConfigurationUpdatesNotifier::isVortiqAvailableForDrive(const Drive& drive)
{
    return m_service->isVortiqAvailableForDrive(drive);
}

bool DKCloudConfigurationUpdatesNotifier::isConnectedFoldersEnabledForDrive(const Drive& drive)
{
    return m_service->isConnectedFoldersEnabledForDrive(drive);
}

DKCloudConfigurationUpdatesNotifier::Seconds DKCloudConfigurationUpdatesNotifier::localReadEventPeriodForDrive(const Drive& drive)
{
    return Seconds(m_service->localReadEventPeriodForDrive(drive));
}

std::optional<double> DKCloudConfigurationUpdatesNotifier::syncSizeLimitForDrive(const Drive& drive)
{
    return m_service->syncSizeLimitForDrive(drive);
}

// An empty optional equals neither constant, so a missing configuration, a missing policy and an
// unrecognized text all end as allow.
DKCloudConfigurationSyncSizePolicy DKCloudConfigurationUpdatesNotifier::syncSizePolicyForDrive(const Drive& drive)
{
    auto policy = m_service->syncSizePolicyForDrive(drive);
    if (policy == OVCloudConfigurationSyncPolicy::ask)
        return DKCloudConfigurationSyncSizePolicy::ask;
    if (policy == OVCloudConfigurationSyncPolicy::deny)
        return DKCloudConfigurationSyncSizePolicy::deny;
    return DKCloudConfigurationSyncSizePolicy::allow;
}

std::optional<std::string> DKCloudConfigurationUpdatesNotifier::connectivityCheckTroubleshootApiEndpointForDrive(const Drive& drive)
{
    return m_service->connectivityCheckTroubleshootApiEndpointForDrive(drive);
}

std::optional<std::string> DKCloudConfigurationUpdatesNotifier::connectivityCheckTroubleshootIPForDrive(const Drive& drive)
{
    return m_service->connectivityCheckTroubleshootIPForDrive(drive);
}

std::optional<std::string> DKCloudConfigurationUpdatesNotifier::connectivityCheckTroubleshootPublicDomainForDrive(const Drive& drive)
{
    return m_service->connectivityCheckTroubleshootPublicDomainForDrive(drive);
}

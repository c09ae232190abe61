// The one object the application's components register with to hear that cloud configurations may
// have changed (after every fetched reply, drive mount and drive removal) and to ask about them, per
// drive or over all loaded drives.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationDrives.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationService.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifierProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Owned by the application (std::shared_ptr). Thread-safe: all methods. m_mutex guards the observer list;
// observers are called under it, in registration order, on the bus's delivery queue.
class DKCloudConfigurationUpdatesNotifier final : public DKCloudConfigurationUpdatesNotifierProtocol,
                                                  public OVEventListener,
                                                  public std::enable_shared_from_this<DKCloudConfigurationUpdatesNotifier> {
public:
    // Registers on the bus for the updated, mounted and removed events.
    static std::shared_ptr<DKCloudConfigurationUpdatesNotifier> create(
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher,
        std::shared_ptr<DKCloudConfigurationService> cloudConfigurationService,
        std::shared_ptr<DKCloudConfigurationDrives> drivesService);
    DKCloudConfigurationUpdatesNotifier(std::shared_ptr<DKCloudConfigurationService> cloudConfigurationService,
                                        std::shared_ptr<DKCloudConfigurationDrives> drivesService);

    void registerObserver(const std::weak_ptr<DKCloudConfigurationUpdatesObserver>& observer) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;
    // Calls every observer still alive.
    void notify();

    bool isLocalizationEnabled() override;
    bool canMarkFoldersForOfflineAccess() override;
    bool canResetLocalization() override;
    bool isVortiqAvailableForDrive(const Drive& drive) override;
    bool isConnectedFoldersEnabledForDrive(const Drive& drive) override;
    Seconds localReadEventPeriodForDrive(const Drive& drive) override;
    std::optional<double> syncSizeLimitForDrive(const Drive& drive) override;
    DKCloudConfigurationSyncSizePolicy syncSizePolicyForDrive(const Drive& drive) override;
    std::optional<std::string> connectivityCheckTroubleshootApiEndpointForDrive(const Drive& drive) override;
    std::optional<std::string> connectivityCheckTroubleshootIPForDrive(const Drive& drive) override;
    std::optional<std::string> connectivityCheckTroubleshootPublicDomainForDrive(const Drive& drive) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKCloudConfigurationService> m_service;
    const std::shared_ptr<DKCloudConfigurationDrives> m_drives;
    // Guarded by m_mutex (recursive: an observer may ask questions from its callback).
    RecursiveMutex m_mutex;
    std::vector<std::weak_ptr<DKCloudConfigurationUpdatesObserver>> m_observers GUARDED_BY(m_mutex);
};

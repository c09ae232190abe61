// The local-events pipeline's timer: it fires every local-read period, the largest one that the drives'
// cloud configurations give, and follows changes of those configurations. A largest period of 0 (no
// configuration stored) and a missing notifier mean the default period of the local-read events.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "Components/SupportLogs/Token/OVDrivesProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Services/AnalyticsService/Buckets/AnalyticsBucketTrigger.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifierProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: its pipeline (std::shared_ptr; the notifier holds it weakly). Thread-safe: all methods; the timer
// runs on the given queue (the main queue in the application).
class CloudConfigurationTimerBasedTrigger final : public AnalyticsBucketTrigger,
                                                  public DKCloudConfigurationUpdatesObserver,
                                                  public std::enable_shared_from_this<CloudConfigurationTimerBasedTrigger> {
public:
    using Seconds = std::chrono::duration<double>;

    // notifier may be null (no cloud-configuration service): then the default period applies.
    CloudConfigurationTimerBasedTrigger(std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> notifier,
                                        std::shared_ptr<OVDrivesProvider> drivesProvider, DispatchQueuePtr queue,
                                        Seconds defaultPeriod);
    ~CloudConfigurationTimerBasedTrigger() override;

    // Stores the action and recomputes the period (restarting the timer when it changed).
    void setAction(Action action) override;
    void cloudConfigurationUpdated(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier) override;

    std::optional<Seconds> timeInterval() const;

private:
    void update(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier);
    void fire();

    // Set once in the constructor.
    const std::weak_ptr<DKCloudConfigurationUpdatesNotifierProtocol> m_notifier;
    const bool m_hasNotifier;
    const std::shared_ptr<OVDrivesProvider> m_drivesProvider;
    const DispatchQueuePtr m_queue;
    const Seconds m_defaultPeriod;
    mutable Mutex m_mutex;
    Action m_action GUARDED_BY(m_mutex);
    std::optional<Seconds> m_timeInterval GUARDED_BY(m_mutex);
    DispatchTimerPtr m_timer GUARDED_BY(m_mutex);
};

/*
 * Keeps one repeating timer whose period follows the drives' configurations. Both setting the
 * action and a configuration change lead to update, which works out the period and swaps the timer
 * if needed; each tick then asks the stored action to send all buckets. The mutex guards the
 * action, period and timer, and is released before the timer is cancelled or resumed and before
 * the action runs.
 */
#include "Services/AnalyticsService/Buckets/CloudConfigurationTimerBasedTrigger.h"

CloudConfigurationTimerBasedTrigger::CloudConfigurationTimerBasedTrigger(
    std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> notifier, std::shared_ptr<OVDrivesProvider> drivesProvider,
    DispatchQueuePtr queue, Seconds defaultPeriod)
    : m_notifier(notifier),
      m_hasNotifier(notifier != nullptr),
      m_drivesProvider(std::move(drivesProvider)),
      m_queue(std::move(queue)),
      m_defaultPeriod(defaultPeriod)
{
}

CloudConfigurationTimerBasedTrigger::~CloudConfigurationTimerBasedTrigger()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        timer = std::move(m_timer);
    }
    if (timer)
        timer->cancel();
}

void CloudConfigurationTimerBasedTrigger::setAction(Action action)
{
    {
        MutexLock lock(m_mutex);
        m_action = std::move(action);
    }
    // When the period is unchanged the running timer stays, and its next tick uses the new action.
    update(m_notifier.lock());
}

void CloudConfigurationTimerBasedTrigger::cloudConfigurationUpdated(
    const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier)
{
    update(notifier);
}

std::optional<CloudConfigurationTimerBasedTrigger::Seconds> CloudConfigurationTimerBasedTrigger::timeInterval() const
{
    MutexLock lock(m_mutex);
    return m_timeInterval;
}

void CloudConfigurationTimerBasedTrigger::update(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier)
{
    std::optional<Seconds> interval;
    if (!m_hasNotifier || !notifier) {
        interval = m_defaultPeriod;
    } else {
        auto drives = m_drivesProvider ? m_drivesProvider->configuredDrives() : std::vector<std::shared_ptr<const Drive>>{};
        // Without drives and without an earlier timer, nothing is started; a later update has to
        // do it.
        if (drives.empty())
            return;  // the running timer, if any, keeps its period
        Seconds largest{0};
        for (const auto& drive : drives)
            largest = std::max(largest, notifier->localReadEventPeriodForDrive(*drive));
        // Periods of 60, 300 and 0 seconds give 300. If all are 0, the default is used.
        interval = largest.count() > 0 ? largest : m_defaultPeriod;
    }
    DispatchTimerPtr previous;
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        // Restarting for an equal period would push the next tick back by a full period at each
        // configuration update.
        if (m_timeInterval == interval && m_timer)
            return;
        m_timeInterval = interval;
        auto step = std::chrono::duration_cast<DispatchTimer::Clock::duration>(*interval);
        // The timer holds the trigger weakly; a strong pointer would form a cycle, and the
        // destructor that cancels the timer would not run.
        std::weak_ptr<CloudConfigurationTimerBasedTrigger> weakSelf = weak_from_this();
        timer = DispatchTimer::create(m_queue, step, DispatchTimer::Repeat::repeating, [weakSelf] {
            if (auto self = weakSelf.lock())
                self->fire();
        });
        previous = std::exchange(m_timer, timer);
    }
    if (previous)
        previous->cancel();
    timer->resume();
}

void CloudConfigurationTimerBasedTrigger::fire()
{
    Action action;
    {
        MutexLock lock(m_mutex);
        action = m_action;
    }
    // The completion is empty because the timer alone sets the pace; a tick does not wait for the
    // previous send to end.
    if (action)
        action(AnalyticsBucketTriggerScope::allBuckets(), [] {});
}

// Throttle windows of the event bus.
#include "Common/EventBus/OVListenersDispatcherThrottleHelper.h"

#include <syslog.h>

#include <string>
#include <utility>
#include <vector>

std::shared_ptr<OVListenersDispatcherThrottleHelper> OVListenersDispatcherThrottleHelper::create(
    std::weak_ptr<OVListenersDispatcherThrottleHelperDelegate> delegate, std::shared_ptr<ThrottleTimerScheduler> scheduler)
{
    return std::shared_ptr<OVListenersDispatcherThrottleHelper>(
        new OVListenersDispatcherThrottleHelper(std::move(delegate), std::move(scheduler)));
}

OVListenersDispatcherThrottleHelper::OVListenersDispatcherThrottleHelper(
    std::weak_ptr<OVListenersDispatcherThrottleHelperDelegate> delegate, std::shared_ptr<ThrottleTimerScheduler> scheduler)
    : m_delegate(std::move(delegate)), m_scheduler(std::move(scheduler))
{
}

OVListenersDispatcherThrottleHelper::~OVListenersDispatcherThrottleHelper() { stopTimers(); }

void OVListenersDispatcherThrottleHelper::setThrottle(Seconds interval, const OVEventType& eventType)
{
    MutexLock lock(m_throttleValuesMutex);
    m_throttleValues.insert_or_assign(eventType.index(), interval);
}

OVListenersDispatcherThrottleHelper::Seconds OVListenersDispatcherThrottleHelper::throttleFor(std::type_index type) const
{
    MutexLock lock(m_throttleValuesMutex);
    auto position = m_throttleValues.find(type);
    return position == m_throttleValues.end() ? Seconds(0) : position->second;
}

OVListenersDispatcherThrottleHelper::Seconds OVListenersDispatcherThrottleHelper::throttleForEventType(
    const OVEventType& eventType) const
{
    return throttleFor(eventType.index());
}

void OVListenersDispatcherThrottleHelper::removeThrottleForEventType(const OVEventType& eventType)
{
    MutexLock lock(m_throttleValuesMutex);
    m_throttleValues.erase(eventType.index());
}

bool OVListenersDispatcherThrottleHelper::isThrottleEnabledForEventType(const OVEventType& eventType) const
{
    return throttleFor(eventType.index()) > Seconds(0);
}

bool OVListenersDispatcherThrottleHelper::isThrottleEnabledForEvent(const OVEvent& event) const
{
    return throttleFor(OVEventType::exactTypeOf(event)) > Seconds(0);
}

void OVListenersDispatcherThrottleHelper::scheduleEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (!event)
        return;
    const auto type = OVEventType::exactTypeOf(*event);
    const auto interval = throttleFor(type);
    if (interval <= Seconds(0)) {
        const auto message = "Unable to schedule event: " + event->description() + ". This event type is not throttled.";
        syslog(LOG_WARNING, "%s", message.c_str());
        return;
    }
    {
        MutexLock lock(m_lastEventsMutex);
        m_lastEvents.insert_or_assign(type, event);
    }
    // Checking for a running timer and reserving its slot happen under one lock, so two events fired
    // together open one window; the timer is handed to the scheduler after the lock is released.
    std::shared_ptr<DispatchWorkItem> timer;
    {
        MutexLock lock(m_timersMutex);
        if (m_timers.contains(type))
            return;
        std::weak_ptr<OVListenersDispatcherThrottleHelper> weakSelf = weak_from_this();
        auto holder = std::make_shared<std::weak_ptr<DispatchWorkItem>>();
        timer = DispatchWorkItem::create([weakSelf, type, holder] {
            auto self = weakSelf.lock();
            auto fired = holder->lock();
            if (self && fired)
                self->timerFired(type, fired);
        });
        *holder = timer;
        m_timers.emplace(type, timer);
    }
    m_scheduler->schedule(interval, timer);
}

bool OVListenersDispatcherThrottleHelper::isTimerStartedForEventType(const OVEventType& eventType) const
{
    MutexLock lock(m_timersMutex);
    return m_timers.contains(eventType.index());
}

void OVListenersDispatcherThrottleHelper::timerFired(std::type_index type, const std::shared_ptr<DispatchWorkItem>& timer)
{
    {
        MutexLock lock(m_timersMutex);
        auto position = m_timers.find(type);
        // A timer that was stopped, or replaced after a stop, closes no window.
        if (position == m_timers.end() || position->second != timer)
            return;
        m_timers.erase(position);
    }
    std::shared_ptr<const OVEvent> event;
    {
        MutexLock lock(m_lastEventsMutex);
        auto position = m_lastEvents.find(type);
        if (position == m_lastEvents.end())
            return;
        event = std::move(position->second);
        m_lastEvents.erase(position);
    }
    if (auto delegate = m_delegate.lock())
        delegate->listenersDispatcherThrottleHelper(*this, event);
}

void OVListenersDispatcherThrottleHelper::stopTimers()
{
    std::unordered_map<std::type_index, std::shared_ptr<DispatchWorkItem>> timers;
    {
        MutexLock lock(m_timersMutex);
        timers.swap(m_timers);
    }
    for (auto& [type, timer] : timers)
        timer->cancel();
}

// Collapses bursts of one event type: the first event of a type with a positive throttle opens a window
// of that length; events during the window replace the waiting one; when the window closes the latest
// is handed to the delegate. Windows are keyed by an event's exact type, so a derived type is not
// throttled by its base type's entry.
//
// Lock order: the three locks are never held together; the delegate is called with none held.
#pragma once

#include <chrono>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "Common/EventBus/OVEvent.h"
#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcherThrottleHelperDelegate.h"
#include "Common/EventBus/ThrottleTimerScheduler.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Owned by its dispatcher (std::shared_ptr so that a timer can find out that
// it is gone).
class OVListenersDispatcherThrottleHelper : public std::enable_shared_from_this<OVListenersDispatcherThrottleHelper> {
public:
    using Seconds = std::chrono::duration<double>;

    // The delegate is held weakly.
    static std::shared_ptr<OVListenersDispatcherThrottleHelper> create(
        std::weak_ptr<OVListenersDispatcherThrottleHelperDelegate> delegate, std::shared_ptr<ThrottleTimerScheduler> scheduler);
    // Stops the running timers.
    ~OVListenersDispatcherThrottleHelper();

    // Any value is stored; only a positive one enables throttling.
    void setThrottle(Seconds interval, const OVEventType& eventType);
    // The stored interval, 0 when none.
    Seconds throttleForEventType(const OVEventType& eventType) const;
    // Only the interval goes: an open window still closes and delivers its waiting event.
    void removeThrottleForEventType(const OVEventType& eventType);
    bool isThrottleEnabledForEventType(const OVEventType& eventType) const;
    bool isThrottleEnabledForEvent(const OVEvent& event) const;

    // Makes the event the waiting one of its exact type and opens a window when none is open. For a type
    // that is not throttled, logs and drops the event.
    void scheduleEvent(const std::shared_ptr<const OVEvent>& event);
    bool isTimerStartedForEventType(const OVEventType& eventType) const;
    // Cancels every running timer; waiting events stay until the next event of their type replaces them.
    void stopTimers();

private:
    OVListenersDispatcherThrottleHelper(std::weak_ptr<OVListenersDispatcherThrottleHelperDelegate> delegate,
                                        std::shared_ptr<ThrottleTimerScheduler> scheduler);
    Seconds throttleFor(std::type_index type) const;
    void timerFired(std::type_index type, const std::shared_ptr<DispatchWorkItem>& timer);

    // Set once in the constructor.
    const std::weak_ptr<OVListenersDispatcherThrottleHelperDelegate> m_delegate;
    const std::shared_ptr<ThrottleTimerScheduler> m_scheduler;
    mutable Mutex m_throttleValuesMutex;
    std::unordered_map<std::type_index, Seconds> m_throttleValues GUARDED_BY(m_throttleValuesMutex);
    mutable Mutex m_lastEventsMutex;
    std::unordered_map<std::type_index, std::shared_ptr<const OVEvent>> m_lastEvents GUARDED_BY(m_lastEventsMutex);
    mutable Mutex m_timersMutex;
    std::unordered_map<std::type_index, std::shared_ptr<DispatchWorkItem>> m_timers GUARDED_BY(m_timersMutex);
};

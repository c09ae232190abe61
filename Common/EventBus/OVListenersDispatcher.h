// The in-process publish/subscribe bus of the application and of each file-system daemon. Services fire
// plain event objects; listeners registered for a type (and its derived types) or for every event are
// called asynchronously on a queue of their choice. Per event type delivery can be throttled: during a
// window all events of the type collapse into the latest, delivered once when the window closes, except
// to registrations that ignore throttling, which get every event at once.
//
// Lifetime: created with create() and shared; registrations, queued deliveries and timers hold it weakly.
// Destroying it stops the throttle windows (waiting events are dropped) and queued deliveries do nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Common/EventBus/OVListenersDispatcherHelper.h"
#include "Common/EventBus/OVListenersDispatcherProtocol.h"
#include "Common/EventBus/OVListenersDispatcherThrottleHelper.h"
#include "Common/EventBus/OVListenersDispatcherThrottleHelperDelegate.h"
#include "Common/EventBus/ThrottleTimerScheduler.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_tableMutex guards the listeners table and the default queue, and is held
// only briefly: no listener code and no queue call runs under it.
class OVListenersDispatcher : public OVListenersDispatcherProtocol,
                              public OVListenersDispatcherThrottleHelperDelegate,
                              public std::enable_shared_from_this<OVListenersDispatcher> {
public:
    using Seconds = std::chrono::duration<double>;

    // scheduler: runs the throttle timers (default: the main queue). defaultQueue: where registrations
    // without a queue are called (default: a concurrent queue of the dispatcher's own).
    static std::shared_ptr<OVListenersDispatcher> create(std::shared_ptr<ThrottleTimerScheduler> scheduler = nullptr,
                                                         DispatchQueuePtr defaultQueue = nullptr);
    ~OVListenersDispatcher() override;

    void setDefaultQueue(DispatchQueuePtr queue);
    DispatchQueuePtr defaultQueue() const;

    using OVListenersDispatcherProtocol::addListener;
    void addListener(const std::shared_ptr<OVEventListener>& listener) override;
    void addListener(const std::shared_ptr<OVEventListener>& listener, const ListenersDispatcherOptions& options) override;
    void addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType) override;
    void addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType,
                     const ListenersDispatcherOptions& options) override;
    void addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType,
                     const DispatchQueuePtr& queue) override;
    void addListener(const std::shared_ptr<OVEventListener>& listener, const std::optional<OVEventType>& eventType,
                     const std::optional<ListenersDispatcherOptions>& options, const DispatchQueuePtr& queue) override;
    // Removes every registration of the listener.
    void removeListener(const std::shared_ptr<OVEventListener>& listener);

    // Returns at once; deliveries run later on the registrations' queues. A null event does nothing.
    void fireEvent(const std::shared_ptr<const OVEvent>& event);
    // Delivers to the selected registrations now, without throttling.
    void fireEventNow(const std::shared_ptr<const OVEvent>& event, bool includeListenersIgnoringThrottling,
                      bool includeListenersNotIgnoringThrottling);

    // Throttles are set by the component that owns the event type, before it fires that type. A throttle
    // of 0 or less means none.
    void setThrottle(Seconds interval, const OVEventType& eventType);
    Seconds throttleForEventType(const OVEventType& eventType) const;
    void removeThrottleForEventType(const OVEventType& eventType);

    // A throttle window closed with this event waiting: deliver it to the throttled registrations.
    void listenersDispatcherThrottleHelper(OVListenersDispatcherThrottleHelper& helper,
                                           const std::shared_ptr<const OVEvent>& event) override;

private:
    using Registration = std::shared_ptr<const OVListenersDispatcherHelper>;
    using Table = std::map<std::weak_ptr<OVEventListener>, std::vector<Registration>, std::owner_less<std::weak_ptr<OVEventListener>>>;

    OVListenersDispatcher(std::shared_ptr<ThrottleTimerScheduler> scheduler, DispatchQueuePtr defaultQueue);
    DispatchQueuePtr defaultQueueLocked() const REQUIRES(m_tableMutex);

    // Set once in create().
    std::shared_ptr<ThrottleTimerScheduler> m_scheduler;
    std::shared_ptr<OVListenersDispatcherThrottleHelper> m_throttleHelper;
    mutable Mutex m_tableMutex;
    Table m_listenersTable GUARDED_BY(m_tableMutex);
    mutable DispatchQueuePtr m_defaultQueue GUARDED_BY(m_tableMutex);  // created on first use
};

// The in-process event bus: registrations, firing, and the hand-over to the throttle helper.
#include "Common/EventBus/OVListenersDispatcher.h"

#include <utility>

#include "Common/EventBus/DispatchQueueTimerScheduler.h"

namespace {

// Label of the dispatcher's own concurrent queue, for registrations without a queue.
constexpr const char* kDefaultQueueLabel = "com.orvane.listenersdispatcher.default";

}  // namespace

// Builds the bus in two stages: the throttle helper needs a weak pointer to its delegate, which
// exists once a shared_ptr owns the dispatcher. Because that pointer is weak, helper and
// dispatcher do not keep each other alive.
std::shared_ptr<OVListenersDispatcher> OVListenersDispatcher::create(std::shared_ptr<ThrottleTimerScheduler> scheduler,
                                                                     DispatchQueuePtr defaultQueue)
{
    if (!scheduler)
        scheduler = std::make_shared<DispatchQueueTimerScheduler>();
    std::shared_ptr<OVListenersDispatcher> dispatcher(new OVListenersDispatcher(scheduler, std::move(defaultQueue)));
    dispatcher->m_throttleHelper = OVListenersDispatcherThrottleHelper::create(
        std::weak_ptr<OVListenersDispatcherThrottleHelperDelegate>(dispatcher), std::move(scheduler));
    return dispatcher;
}

OVListenersDispatcher::OVListenersDispatcher(std::shared_ptr<ThrottleTimerScheduler> scheduler, DispatchQueuePtr defaultQueue)
    : m_scheduler(std::move(scheduler)), m_defaultQueue(std::move(defaultQueue))
{
}

OVListenersDispatcher::~OVListenersDispatcher()
{
    // The helper is assigned by create() after construction, so it can still be null here if
    // creation did not finish.
    if (m_throttleHelper)
        m_throttleHelper->stopTimers();
}

// Affects later registrations; existing ones keep referring to the queue they were given.
void OVListenersDispatcher::setDefaultQueue(DispatchQueuePtr queue)
{
    MutexLock lock(m_tableMutex);
    m_defaultQueue = std::move(queue);
}

DispatchQueuePtr OVListenersDispatcher::defaultQueue() const
{
    MutexLock lock(m_tableMutex);
    return defaultQueueLocked();
}

// The caller must hold m_tableMutex.
DispatchQueuePtr OVListenersDispatcher::defaultQueueLocked() const
{
    // Created on first use, under the table lock, so two first registrations share one queue.
    if (!m_defaultQueue)
        m_defaultQueue = DispatchQueue::createConcurrent(kDefaultQueueLabel);
    return m_defaultQueue;
}

void OVListenersDispatcher::addListener(const std::shared_ptr<OVEventListener>& listener)
{
    // defaultQueue() takes and releases the table lock while the arguments are evaluated, before
    // the overload it calls locks the table itself.
    addListener(listener, std::nullopt, std::nullopt, defaultQueue());
}

void OVListenersDispatcher::addListener(const std::shared_ptr<OVEventListener>& listener,
                                        const ListenersDispatcherOptions& options)
{
    addListener(listener, std::nullopt, options, defaultQueue());
}

void OVListenersDispatcher::addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType)
{
    addListener(listener, eventType, std::nullopt, defaultQueue());
}

void OVListenersDispatcher::addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType,
                                        const ListenersDispatcherOptions& options)
{
    addListener(listener, eventType, options, defaultQueue());
}

void OVListenersDispatcher::addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType,
                                        const DispatchQueuePtr& queue)
{
    addListener(listener, eventType, std::nullopt, queue);
}

// The other overloads end here. A null listener is ignored. Registering the same listener again
// appends another registration, so an event that both want is delivered twice.
void OVListenersDispatcher::addListener(const std::shared_ptr<OVEventListener>& listener,
                                        const std::optional<OVEventType>& eventType,
                                        const std::optional<ListenersDispatcherOptions>& options,
                                        const DispatchQueuePtr& queue)
{
    if (!listener)
        return;
    auto registration = std::make_shared<const OVListenersDispatcherHelper>(
        OVListenersDispatcherHelper{listener, queue, eventType, weak_from_this(), options});
    MutexLock lock(m_tableMutex);
    m_listenersTable[listener].push_back(std::move(registration));
}

void OVListenersDispatcher::removeListener(const std::shared_ptr<OVEventListener>& listener)
{
    // Declared before the lock so that it is destroyed after it: the registrations are released
    // with the table unlocked, and their destructors cannot run into m_tableMutex.
    std::vector<Registration> removed;
    MutexLock lock(m_tableMutex);
    auto position = m_listenersTable.find(listener);
    if (position == m_listenersTable.end())
        return;
    // Drops all registrations of the listener at once. Deliveries already queued hold their own
    // reference to the registration and still reach the listener if it is alive.
    removed.swap(position->second);
    m_listenersTable.erase(position);
}

void OVListenersDispatcher::fireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (!event)
        return;
    // A throttled event is split: listeners that ignore throttling get it now, the others through
    // the helper, which calls back into listenersDispatcherThrottleHelper(). An event without a
    // throttle goes to both groups at once.
    if (m_throttleHelper->isThrottleEnabledForEvent(*event)) {
        fireEventNow(event, true, false);
        m_throttleHelper->scheduleEvent(event);
        return;
    }
    fireEventNow(event, true, true);
}

// The two flags choose the groups to serve: (true, false) reaches the listeners ignoring
// throttling, (false, true) the rest and (true, true) both. Delivery is queued, so this returns
// without waiting for the listeners.
void OVListenersDispatcher::fireEventNow(const std::shared_ptr<const OVEvent>& event,
                                         bool includeListenersIgnoringThrottling,
                                         bool includeListenersNotIgnoringThrottling)
{
    if (!event)
        return;
    // Work from a snapshot, so listeners may register or unregister from inside a delivery.
    std::vector<Registration> snapshot;
    {
        MutexLock lock(m_tableMutex);
        for (auto position = m_listenersTable.begin(); position != m_listenersTable.end();) {
            // Listeners are held weakly, so one that died without unregistering is cleared out
            // here, at the next firing; erase() returns the following position, which keeps the
            // loop valid.
            if (position->first.expired()) {
                position = m_listenersTable.erase(position);
                continue;
            }
            snapshot.insert(snapshot.end(), position->second.begin(), position->second.end());
            ++position;
        }
    }
    // Captured weakly so that queued deliveries do not prolong the dispatcher's life; those that
    // start after it is gone do nothing.
    const std::weak_ptr<OVListenersDispatcher> weakSelf = weak_from_this();
    for (const auto& registration : snapshot) {
        if (!registration->wants(*event))
            continue;
        const bool selected = registration->ignoresThrottling() ? includeListenersIgnoringThrottling
                                                                : includeListenersNotIgnoringThrottling;
        if (!selected)
            continue;
        // The registration does not own its queue: once the queue has been released elsewhere, the
        // event is skipped for this registration.
        auto queue = registration->queue.lock();
        if (!queue)
            continue;
        queue->async([registration, event, weakSelf] {
            if (weakSelf.expired())
                return;
            // The strong reference keeps the listener alive for the whole call, even if its owner
            // lets go meanwhile.
            if (auto listener = registration->listenerObject.lock())
                listener->listenersDispatcherDidFireEvent(event);
        });
    }
}

void OVListenersDispatcher::setThrottle(Seconds interval, const OVEventType& eventType)
{
    m_throttleHelper->setThrottle(interval, eventType);
}

OVListenersDispatcher::Seconds OVListenersDispatcher::throttleForEventType(const OVEventType& eventType) const
{
    return m_throttleHelper->throttleForEventType(eventType);
}

void OVListenersDispatcher::removeThrottleForEventType(const OVEventType& eventType)
{
    m_throttleHelper->removeThrottleForEventType(eventType);
}

void OVListenersDispatcher::listenersDispatcherThrottleHelper(OVListenersDispatcherThrottleHelper&,
                                                              const std::shared_ptr<const OVEvent>& event)
{
    // Listeners ignoring throttling were served when the event was fired, so they are left out
    // here; including them would deliver the event to them twice.
    fireEventNow(event, false, true);
}

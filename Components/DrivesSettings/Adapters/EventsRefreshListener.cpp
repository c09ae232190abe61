/*
 * Turns events of the bus into refresh notifications. The listen factory registers one listener
 * for each given type; a delivered event then passes the optional filter before the notifier
 * fires.
 */
#include "Components/DrivesSettings/Adapters/EventsRefreshListener.h"

#include "Common/EventBus/OVListenersDispatcher.h"

std::shared_ptr<EventsRefreshListener> EventsRefreshListener::listen(const std::shared_ptr<OVListenersDispatcher>& dispatcher,
                                                                     std::weak_ptr<RefreshNotifier> notifier,
                                                                     const std::vector<OVEventType>& types, Filter filter)
{
    auto listener = std::make_shared<EventsRefreshListener>(std::move(notifier), std::move(filter));
    if (dispatcher)
        for (const auto& type : types)
            dispatcher->addListener(listener, type);
    return listener;
}

EventsRefreshListener::EventsRefreshListener(std::weak_ptr<RefreshNotifier> notifier, Filter filter)
    : m_notifier(std::move(notifier)), m_filter(std::move(filter))
{
}

void EventsRefreshListener::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    // With a filter set, a null event is dropped because the filter needs a reference; without
    // one, even a null event notifies.
    if (m_filter && (!event || !m_filter(*event)))
        return;
    // Held weakly, so a notifier already gone makes the event a no-op.
    if (auto notifier = m_notifier.lock())
        notifier->notify();
}

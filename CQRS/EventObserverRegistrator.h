// Binds one event observer (host observer, saga or projector) to the event types it serves.
#pragma once

#include "CQRS/EventObserver.h"
#include "CQRS/EventStore.h"

namespace cqrs {

// Returned by the domain builder's registrations; nothing reaches the event store until forEvent is
// called. Thread-safety: as the event store's registration.
class EventObserverRegistrator {
public:
    EventObserverRegistrator(EventStorePtr eventStore, EventObserverPtr eventObserver,
                             DispatchQueuePtr eventObservingQueue);

    // Registers the observer for the type on the given queue, or else on the queue given at
    // registration (null: on the publishing queue); returns this registrator so calls chain.
    EventObserverRegistrator& forEvent(const EventType& type, DispatchQueuePtr queue = nullptr,
                                       const EventObserverMiddlewareList& middleware = {});
    template <EventKind E>
    EventObserverRegistrator& forEvent(DispatchQueuePtr queue = nullptr,
                                       const EventObserverMiddlewareList& middleware = {})
    {
        return forEvent(EventType::of<E>(), std::move(queue), middleware);
    }

    const EventObserverPtr& eventObserver() const { return m_eventObserver; }

private:
    // Set once in the constructor.
    EventStorePtr m_eventStore;
    EventObserverPtr m_eventObserver;
    DispatchQueuePtr m_eventObservingQueue;
};

}  // namespace cqrs

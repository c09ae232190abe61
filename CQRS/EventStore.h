// The event side of a domain: stores every published event, runs it through the store-wide middleware
// and hands it to the bus, which delivers it to the observers of its kind. It also reads back the events
// of one entity for event-sourced aggregates.
//
// Order for each event: storage (on the store's own serial queue "com.cqrs.event-storage"), store-wide
// middleware, per-observer middleware, observer. Storing happens before any observer runs, so an
// observer that reloads an aggregate sees the event it was given.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "CQRS/EventBus.h"
#include "CQRS/EventObserverMiddleware.h"
#include "CQRS/EventStorage.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace cqrs {

// Owner: the host, shared with the domain builder, aggregate stores and registrators. Jobs already
// scheduled keep the store alive until they have run. Queue: publishing and delivery on the host's
// publishing queue; storage access on eventStorageQueue. Thread-safe: all methods.
class EventStore : public std::enable_shared_from_this<EventStore> {
public:
    using ErrorHandler = EventBus::ErrorHandler;

    // Label of every store's own storage queue.
    static constexpr const char* kEventStorageQueueLabel = "com.cqrs.event-storage";

    // errorHandler: receives every storage, middleware and observer error, one call per error, on the
    // queue where it happened; null drops them. publishOnIdleCaller: see publish(); only for a domain
    // whose every observer runs on a queue of its own, so that publishing runs none of them on the caller's
    // thread.
    static std::shared_ptr<EventStore> create(EventBusPtr bus, EventStoragePtr storage, DispatchQueuePtr publishingQueue,
                                              EventObserverMiddlewareList middleware = {},
                                              ErrorHandler errorHandler = nullptr, bool publishOnIdleCaller = false);

    // The event is stored and delivered on the publishing queue, in the order of publish calls when that
    // queue is serial. Never fails at the call. Returns at once, the event stored and delivered later;
    // with publishOnIdleCaller, when the publishing queue is idle, the caller's thread stores and hands
    // it to the observers' queues as the publishing queue's task before it returns (an event of a busy
    // queue waits its turn as before), which spares each event a hand-over to the queue's worker.
    void publish(EventPtr event);
    template <EventKind E>
    void publish(E event)
    {
        publish(std::make_shared<const E>(std::move(event)));
    }

    // Registers the event type with the storage when the storage does not know it yet, then the
    // observer behind its middleware with the bus. queue null: the observer runs on the publishing
    // queue.
    void registerObserver(EventObserverPtr observer, const EventType& type, DispatchQueuePtr queue = nullptr,
                          const EventObserverMiddlewareList& middleware = {});
    template <EventKind E>
    void registerObserver(EventObserverPtr observer, DispatchQueuePtr queue = nullptr,
                          const EventObserverMiddlewareList& middleware = {})
    {
        registerObserver(std::move(observer), EventType::of<E>(), std::move(queue), middleware);
    }

    // The stored events of the entity, in stored order; read synchronously on the storage queue (the
    // sequence itself may read lazily afterwards). Fails with the storage's error.
    Expected<EventSequence> loadEvents(const std::string& id);

    const EventBusPtr& bus() const { return m_bus; }
    const EventStoragePtr& storage() const { return m_storage; }
    const DispatchQueuePtr& publishingQueue() const { return m_publishingQueue; }
    const DispatchQueuePtr& eventStorageQueue() const { return m_eventStorageQueue; }

private:
    EventStore(EventBusPtr bus, EventStoragePtr storage, DispatchQueuePtr publishingQueue,
               EventObserverMiddlewareList middleware, ErrorHandler errorHandler, bool publishOnIdleCaller);

    // On the publishing queue.
    void storeAndDeliver(const EventPtr& event);
    Status applyMiddleware(std::size_t index, const EventPtr& event);

    // Set once in the constructor.
    EventBusPtr m_bus;
    EventStoragePtr m_storage;
    ErrorHandler m_errorHandler;
    EventObserverMiddlewareList m_middleware;
    DispatchQueuePtr m_publishingQueue;
    DispatchQueuePtr m_eventStorageQueue;
    bool m_publishOnIdleCaller;
};

using EventStorePtr = std::shared_ptr<EventStore>;

}  // namespace cqrs

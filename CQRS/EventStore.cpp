// Storing, middleware and delivery of published events.
#include "CQRS/EventStore.h"

namespace cqrs {

std::shared_ptr<EventStore> EventStore::create(EventBusPtr bus, EventStoragePtr storage,
                                               DispatchQueuePtr publishingQueue, EventObserverMiddlewareList middleware,
                                               ErrorHandler errorHandler, bool publishOnIdleCaller)
{
    return std::shared_ptr<EventStore>(new EventStore(std::move(bus), std::move(storage), std::move(publishingQueue),
                                                      std::move(middleware), std::move(errorHandler), publishOnIdleCaller));
}

EventStore::EventStore(EventBusPtr bus, EventStoragePtr storage, DispatchQueuePtr publishingQueue,
                       EventObserverMiddlewareList middleware, ErrorHandler errorHandler, bool publishOnIdleCaller)
    : m_bus(std::move(bus)),
      m_storage(std::move(storage)),
      m_errorHandler(std::move(errorHandler)),
      m_middleware(std::move(middleware)),
      m_publishingQueue(std::move(publishingQueue)),
      m_eventStorageQueue(DispatchQueue::createSerial(kEventStorageQueueLabel)),
      m_publishOnIdleCaller(publishOnIdleCaller)
{
}

void EventStore::publish(EventPtr event)
{
    if (m_publishOnIdleCaller && m_publishingQueue->runIfIdle([&] { storeAndDeliver(event); }))
        return;
    m_publishingQueue->async([self = shared_from_this(), event = std::move(event)] { self->storeAndDeliver(event); });
}

void EventStore::storeAndDeliver(const EventPtr& event)
{
    Status stored;
    m_eventStorageQueue->sync([&] { stored = m_storage->store(event); });
    if (!stored) {
        if (m_errorHandler)
            m_errorHandler(stored.error());
        return;
    }
    // A failing middleware's error passes back out through the middleware before it; it is reported
    // once, here, unless one of them handles it itself.
    if (auto delivered = applyMiddleware(0, event); !delivered && m_errorHandler)
        m_errorHandler(delivered.error());
}

Status EventStore::applyMiddleware(std::size_t index, const EventPtr& event)
{
    if (index == m_middleware.size()) {
        m_bus->publish(event, m_errorHandler);
        return {};
    }
    return m_middleware[index]->handle(event,
                                       [this, index](const EventPtr& next) { return applyMiddleware(index + 1, next); });
}

void EventStore::registerObserver(EventObserverPtr observer, const EventType& type, DispatchQueuePtr queue,
                                  const EventObserverMiddlewareList& middleware)
{
    if (!m_storage->isRegistered(type))
        m_storage->registerEvent(type);
    m_bus->registerObserver(usingMiddleware(std::move(observer), middleware), type.kind, std::move(queue));
}

Expected<EventSequence> EventStore::loadEvents(const std::string& id)
{
    Expected<EventSequence> events = EventSequence();
    m_eventStorageQueue->sync([&] { events = m_storage->load(id); });
    return events;
}

}  // namespace cqrs

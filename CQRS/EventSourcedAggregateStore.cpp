// Rebuilding event-sourced aggregates from their events.
#include "CQRS/EventSourcedAggregateStore.h"

#include "CQRS/AggregateStoreError.h"

namespace cqrs {

EventSourcedAggregateStore::EventSourcedAggregateStore(EventStorePtr eventStore) : m_eventStore(std::move(eventStore)) {}

void EventSourcedAggregateStore::registerAggregateFactory(std::string_view kind, Factory factory)
{
    MutexLock lock(m_mutex);
    m_aggregateFactoryRegistry.insert_or_assign(std::string(kind), std::move(factory));
}

Expected<AggregatePtr> EventSourcedAggregateStore::load(std::string_view kind, const std::string& id)
{
    Factory factory;
    {
        MutexLock lock(m_mutex);
        auto it = m_aggregateFactoryRegistry.find(kind);
        if (it == m_aggregateFactoryRegistry.end())
            return makeUnexpected(AggregateStoreError::makeUnregisteredAggregate(std::string(kind)));
        factory = it->second;
    }
    auto aggregate = factory(id);
    if (!aggregate)  // a factory that makes nothing leaves the kind without an aggregate
        return makeUnexpected(AggregateStoreError::makeUnregisteredAggregate(std::string(kind)));
    auto events = TRY(m_eventStore->loadEvents(id));
    for (const auto& event : events)
        aggregate->apply(event);
    return AggregatePtr(std::move(aggregate));
}

Status EventSourcedAggregateStore::save(const AggregatePtr&, const std::string&) { return {}; }

Status EventSourcedAggregateStore::distribute(const EventPtr& event, Aggregate& publishedBy,
                                              const CommandPtr& inResponseTo)
{
    if (auto* eventSourced = dynamic_cast<EventSourcedAggregate*>(&publishedBy);
        eventSourced && event->entityId() == inResponseTo->entityId())
        eventSourced->apply(event);
    m_eventStore->publish(event);
    return {};
}

}  // namespace cqrs

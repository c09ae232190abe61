// Finding, making and saving data-sourced aggregates.
#include "CQRS/DataSourcedAggregateStore.h"

#include "CQRS/AggregateStoreError.h"

namespace cqrs {

// Keeps one set of callbacks per kind and reaches the repositories only through them: load asks
// the finder first and the factory second, save uses the saver, and events go straight to the
// event store. m_mutex covers the registry alone. Callbacks are copied out under the lock and
// called after its release, so a slow repository does not hold up other kinds and a callback may
// call back into this store.
DataSourcedAggregateStore::DataSourcedAggregateStore(EventStorePtr eventStore) : m_eventStore(std::move(eventStore)) {}

void DataSourcedAggregateStore::registerAggregate(std::string_view kind, Factory factory, Saver saver, Finder finder)
{
    MutexLock lock(m_mutex);
    m_registry.insert_or_assign(std::string(kind),
                                Registration{std::move(factory), std::move(saver), std::move(finder)});
}

Expected<AggregatePtr> DataSourcedAggregateStore::load(std::string_view kind, const std::string& id)
{
    Registration registration;
    {
        MutexLock lock(m_mutex);
        auto it = m_registry.find(kind);
        // The saver is not required here: a kind registered without one still loads, and save then
        // succeeds without doing anything.
        if (it == m_registry.end() || !it->second.finder || !it->second.factory)
            return makeUnexpected(AggregateStoreError::makeUnregisteredAggregate(std::string(kind)));
        // The copy also keeps the callbacks alive if registerAggregate replaces the entry during
        // the load.
        registration = it->second;
    }
    // A repository error returns from here, so the factory runs only after a lookup that succeeded
    // and found nothing, never in place of a failed one.
    auto found = TRY(registration.finder(id));
    if (found)
        return AggregatePtr(std::move(found));
    auto made = registration.factory(id);
    if (!made)  // a factory that makes nothing leaves the kind without an aggregate
        return makeUnexpected(AggregateStoreError::makeUnregisteredAggregate(std::string(kind)));
    return AggregatePtr(std::move(made));
}

Status DataSourcedAggregateStore::save(const AggregatePtr& aggregate, const std::string&)
{
    Saver saver;
    {
        MutexLock lock(m_mutex);
        // The kind comes from the aggregate itself, so it must match the kind it was registered
        // under for the saver to be found.
        auto it = m_registry.find(aggregate->kindName());
        if (it == m_registry.end() || !it->second.saver)
            return {};
        saver = it->second.saver;
    }
    return saver(aggregate);
}

Status DataSourcedAggregateStore::distribute(const EventPtr& event, Aggregate&, const CommandPtr&)
{
    m_eventStore->publish(event);
    return {};
}

}  // namespace cqrs

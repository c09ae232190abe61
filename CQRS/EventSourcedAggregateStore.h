// The aggregate store of event-sourced aggregates: an aggregate is made by its factory and rebuilt from
// the stored events of its entity for every command; its events are its only state.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "CQRS/AggregateStore.h"
#include "CQRS/EventSourcedAggregate.h"
#include "CQRS/EventStore.h"
#include "CQRS/TransparentStringHash.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Owner: the domain builder. Thread-safe: registrations are guarded by m_mutex; load, save and
// distribute run on the performing thread, reading the events synchronously on the event store's
// storage queue.
class EventSourcedAggregateStore final : public AggregateStore {
public:
    using Factory = std::function<std::shared_ptr<EventSourcedAggregate>(const std::string& id)>;

    explicit EventSourcedAggregateStore(EventStorePtr eventStore);

    // Stores the factory under the kind (replacing an earlier one).
    void registerAggregateFactory(std::string_view kind, Factory factory);
    template <AggregateType A>
        requires std::derived_from<A, EventSourcedAggregate>
    void registerAggregateFactory(std::function<std::shared_ptr<A>(const std::string&)> factory)
    {
        registerAggregateFactory(kindOf<A>(), [factory = std::move(factory)](const std::string& id) {
            return std::shared_ptr<EventSourcedAggregate>(factory(id));
        });
    }

    // A fresh aggregate with every stored event of the id applied, in stored order.
    Expected<AggregatePtr> load(std::string_view kind, const std::string& id) override;
    // Nothing to save: the events are the state.
    Status save(const AggregatePtr& aggregate, const std::string& id) override;
    // Applies the event to the publishing aggregate first when it is about the command's entity, then
    // publishes it.
    Status distribute(const EventPtr& event, Aggregate& publishedBy, const CommandPtr& inResponseTo) override;

private:
    // Set once in the constructor.
    EventStorePtr m_eventStore;
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::unordered_map<std::string, Factory, TransparentStringHash, std::equal_to<>> m_aggregateFactoryRegistry GUARDED_BY(m_mutex);
};

}  // namespace cqrs

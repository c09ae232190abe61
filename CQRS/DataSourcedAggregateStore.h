// The aggregate store of data-sourced aggregates: an aggregate is found in its repository (or made new
// by its factory) and saved back into it after every successful command.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "CQRS/AggregateStore.h"
#include "CQRS/DataSourcedAggregate.h"
#include "CQRS/EventStore.h"
#include "CQRS/Repository.h"
#include "CQRS/TransparentStringHash.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Owner: the domain builder; holds the factories, savers and finders, and through them the
// repositories, strongly. Thread-safe: registrations are guarded by m_mutex; load, save and distribute
// run on the performing thread.
class DataSourcedAggregateStore final : public AggregateStore {
public:
    using Factory = std::function<std::shared_ptr<DataSourcedAggregate>(const std::string& id)>;
    using Saver = std::function<Status(const AggregatePtr&)>;
    using Finder = std::function<Expected<std::shared_ptr<DataSourcedAggregate>>(const std::string& id)>;

    explicit DataSourcedAggregateStore(EventStorePtr eventStore);

    // Stores the factory, saver and finder under the kind (replacing earlier ones).
    void registerAggregate(std::string_view kind, Factory factory, Saver saver, Finder finder);
    // The repository keeps the aggregates of type A by reference (its model is std::shared_ptr<A>).
    template <AggregateType A, RepositoryLike R>
        requires std::derived_from<A, DataSourcedAggregate> && std::same_as<typename R::Model, std::shared_ptr<A>>
    void registerAggregateFactory(std::function<std::shared_ptr<A>(const std::string&)> factory,
                                  std::shared_ptr<R> repository)
    {
        registerAggregate(
            kindOf<A>(),
            [factory = std::move(factory)](const std::string& id) {
                return std::shared_ptr<DataSourcedAggregate>(factory(id));
            },
            [repository](const AggregatePtr& aggregate) -> Status {
                // Kinds are unique per type: an aggregate of another type under this kind is not saved.
                auto typed = std::dynamic_pointer_cast<A>(aggregate);
                if (!typed)
                    return {};
                return repository->save(typed);
            },
            [repository](const std::string& id) -> Expected<std::shared_ptr<DataSourcedAggregate>> {
                auto found = TRY(repository->find(id));
                if (!found)
                    return std::shared_ptr<DataSourcedAggregate>();
                return std::shared_ptr<DataSourcedAggregate>(*found);
            });
    }

    // The aggregate the repository finds, else a new one from the factory (stored only once saved).
    Expected<AggregatePtr> load(std::string_view kind, const std::string& id) override;
    // Saves through the saver of the aggregate's own kind; none registered: nothing to do.
    Status save(const AggregatePtr& aggregate, const std::string& id) override;
    // Publishes the event; the aggregate is not told.
    Status distribute(const EventPtr& event, Aggregate& publishedBy, const CommandPtr& inResponseTo) override;

private:
    struct Registration {
        Factory factory;
        Saver saver;
        Finder finder;
    };

    // Set once in the constructor.
    EventStorePtr m_eventStore;
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::unordered_map<std::string, Registration, TransparentStringHash, std::equal_to<>> m_registry GUARDED_BY(m_mutex);
};

}  // namespace cqrs

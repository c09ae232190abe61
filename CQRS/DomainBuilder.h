// The object through which a host wires a whole domain: command handlers, aggregates, worker pools,
// observers, sagas and projectors, each bound through a registrator to the command or event types it
// serves. Registrations only record wiring; no thread, queue or timer is started.
//
// Calling order: create the bus, dispatcher, event store and builder; make all registrations; then
// perform commands and publish events.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "CQRS/AnyProjector.h"
#include "CQRS/AnyRepository.h"
#include "CQRS/CommandHandlerRegistrator.h"
#include "CQRS/DataSourcedAggregateStore.h"
#include "CQRS/EventObserverRegistrator.h"
#include "CQRS/EventSourcedAggregateStore.h"
#include "CQRS/ProjectorEventObserver.h"
#include "CQRS/Saga.h"
#include "CQRS/WorkerPool.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Owner: the host, which keeps it (or at least the dispatcher and event store) alive while the domain
// runs. Nothing here refers back to the builder. Thread-safe: all methods (the host usually registers
// from one thread while the domain is built).
class DomainBuilder {
public:
    DomainBuilder(EventStorePtr eventStore, CommandDispatcherPtr commandDispatcher);

    const EventStorePtr& eventStore() const { return m_eventStore; }
    const CommandDispatcherPtr& commandDispatcher() const { return m_commandDispatcher; }

    CommandHandlerRegistrator registerHandler(CommandHandlerPtr handler);
    CommandHandlerRegistrator registerWorkerPool(WorkerPoolPtr workerPool);

    // Event-sourced aggregates of type A, made by the factory from an entity id.
    template <AggregateType A>
        requires std::derived_from<A, EventSourcedAggregate>
    CommandHandlerRegistrator registerAggregateFactory(std::function<std::shared_ptr<A>(const std::string&)> factory)
    {
        auto store = eventSourcedAggregateStore();
        store->template registerAggregateFactory<A>(std::move(factory));
        return registerAggregateFactory(kindOf<A>(), std::move(store));
    }

    // Data-sourced aggregates of type A kept in the repository (whose model is std::shared_ptr<A>), made
    // by the factory when the repository has none for the id.
    template <AggregateType A, RepositoryLike R>
        requires std::derived_from<A, DataSourcedAggregate> && std::same_as<typename R::Model, std::shared_ptr<A>>
    CommandHandlerRegistrator registerAggregateFactory(std::function<std::shared_ptr<A>(const std::string&)> factory,
                                                       std::shared_ptr<R> repository)
    {
        auto store = dataSourcedAggregateStore();
        store->template registerAggregateFactory<A>(std::move(factory), std::move(repository));
        return registerAggregateFactory(kindOf<A>(), std::move(store));
    }

    // queue: where the observer runs unless forEvent names another; null: on the publishing queue.
    EventObserverRegistrator registerObserver(EventObserverPtr observer, DispatchQueuePtr queue = nullptr);
    EventObserverRegistrator registerSaga(SagaPtr saga, DispatchQueuePtr queue = nullptr);

    template <class P, RepositoryLike R>
        requires std::derived_from<P, Projector<typename R::Model>>
    EventObserverRegistrator registerProjector(std::shared_ptr<P> projector, std::shared_ptr<R> repository,
                                               DispatchQueuePtr queue = nullptr)
    {
        using M = typename R::Model;
        auto observer = std::make_shared<ProjectorEventObserver<M>>(
            std::make_shared<AnyRepository<M>>(std::move(repository)),
            std::make_shared<AnyProjector<M>>(std::move(projector)));
        return registerObserver(std::move(observer), std::move(queue));
    }

private:
    CommandHandlerRegistrator registerAggregateFactory(std::string_view kind, AggregateStorePtr aggregateStore);
    std::shared_ptr<EventSourcedAggregateStore> eventSourcedAggregateStore();
    std::shared_ptr<DataSourcedAggregateStore> dataSourcedAggregateStore();

    // Set once in the constructor.
    EventStorePtr m_eventStore;
    CommandDispatcherPtr m_commandDispatcher;
    // Guarded by m_mutex; each made at the first registration of its sort.
    Mutex m_mutex;
    std::shared_ptr<EventSourcedAggregateStore> m_eventSourcedAggregateStore GUARDED_BY(m_mutex);
    std::shared_ptr<DataSourcedAggregateStore> m_dataSourcedAggregateStore GUARDED_BY(m_mutex);
};

}  // namespace cqrs

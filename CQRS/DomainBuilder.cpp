// Wiring of a domain's handlers and observers.
#include "CQRS/DomainBuilder.h"

#include "CQRS/AggregateCommandHandler.h"
#include "CQRS/SagaEventObserver.h"
#include "CQRS/WorkerPoolCommandHandler.h"

namespace cqrs {

// Turns each registration into a handler or observer tied to the shared dispatcher or event store,
// and returns a registrator for it. Worker pools, aggregates and sagas are first wrapped in an
// adapter and then take the same path as plain handlers and observers. Nothing is routed until the
// caller names command kinds or event types on that registrator. The two aggregate stores are made
// on first use and shared by later registrations.
DomainBuilder::DomainBuilder(EventStorePtr eventStore, CommandDispatcherPtr commandDispatcher)
    : m_eventStore(std::move(eventStore)), m_commandDispatcher(std::move(commandDispatcher))
{
}

CommandHandlerRegistrator DomainBuilder::registerHandler(CommandHandlerPtr handler)
{
    return CommandHandlerRegistrator(m_commandDispatcher, std::move(handler));
}

CommandHandlerRegistrator DomainBuilder::registerWorkerPool(WorkerPoolPtr workerPool)
{
    return registerHandler(std::make_shared<WorkerPoolCommandHandler>(std::move(workerPool), m_commandDispatcher));
}

CommandHandlerRegistrator DomainBuilder::registerAggregateFactory(std::string_view kind,
                                                                  AggregateStorePtr aggregateStore)
{
    // This kind names the aggregate, not a command; the command kinds follow through forCommand.
    // It is copied into a string because the handler outlives the call and the viewed text might
    // not.
    return registerHandler(std::make_shared<AggregateCommandHandler>(std::move(aggregateStore), std::string(kind)));
}

EventObserverRegistrator DomainBuilder::registerObserver(EventObserverPtr observer, DispatchQueuePtr queue)
{
    return EventObserverRegistrator(m_eventStore, std::move(observer), std::move(queue));
}

EventObserverRegistrator DomainBuilder::registerSaga(SagaPtr saga, DispatchQueuePtr queue)
{
    return registerObserver(std::make_shared<SagaEventObserver>(m_commandDispatcher, std::move(saga)),
                            std::move(queue));
}

std::shared_ptr<EventSourcedAggregateStore> DomainBuilder::eventSourcedAggregateStore()
{
    // One lock spans the test and the creation; otherwise two threads registering first could both
    // see null and make separate stores.
    MutexLock lock(m_mutex);
    if (!m_eventSourcedAggregateStore)
        m_eventSourcedAggregateStore = std::make_shared<EventSourcedAggregateStore>(m_eventStore);
    return m_eventSourcedAggregateStore;
}

std::shared_ptr<DataSourcedAggregateStore> DomainBuilder::dataSourcedAggregateStore()
{
    MutexLock lock(m_mutex);
    if (!m_dataSourcedAggregateStore)
        m_dataSourcedAggregateStore = std::make_shared<DataSourcedAggregateStore>(m_eventStore);
    // The pointer is copied before the lock is released. The caller then uses the store without
    // the builder's lock, relying on the store's own mutex.
    return m_dataSourcedAggregateStore;
}

}  // namespace cqrs

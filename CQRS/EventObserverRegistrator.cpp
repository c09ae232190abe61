// Binding of an observer to event types.
#include "CQRS/EventObserverRegistrator.h"

namespace cqrs {

// Binds one observer to event types, with one registration on the event store per forEvent call;
// the queue given here is the default for calls that name none.
EventObserverRegistrator::EventObserverRegistrator(EventStorePtr eventStore, EventObserverPtr eventObserver,
                                                   DispatchQueuePtr eventObservingQueue)
    : m_eventStore(std::move(eventStore)),
      m_eventObserver(std::move(eventObserver)),
      m_eventObservingQueue(std::move(eventObservingQueue))
{
}

EventObserverRegistrator& EventObserverRegistrator::forEvent(const EventType& type, DispatchQueuePtr queue,
                                                             const EventObserverMiddlewareList& middleware)
{
    // A queue named in the call serves that call only, while the default is copied so that later
    // calls still have it. With default Q, forEvent(a, R) observes a on R and a chained
    // forEvent(b) observes b on Q. If both are null, null is passed on and the observer runs on
    // the publishing queue.
    m_eventStore->registerObserver(m_eventObserver, type, queue ? std::move(queue) : m_eventObservingQueue,
                                   middleware);
    return *this;
}

}  // namespace cqrs

// Delivery of events to their observers, each on its own queue.
#include "CQRS/LocalEventBus.h"

namespace cqrs {

// Appends observers to a list per kind and hands each published event to that list, so an observer
// registered twice handles it twice. Failures go to errorHandler, if one is set, and do not stop
// delivery to the rest.
void LocalEventBus::registerObserver(EventObserverPtr observer, std::string_view kind, DispatchQueuePtr queue)
{
    MutexLock lock(m_mutex);
    auto it = m_observations.find(kind);
    if (it == m_observations.end())
        it = m_observations.emplace(std::string(kind), std::vector<EventObservation>{}).first;
    it->second.push_back(EventObservation{std::move(observer), std::move(queue)});
}

void LocalEventBus::publish(const EventPtr& event, const ErrorHandler& errorHandler)
{
    std::vector<EventObservation> observations;
    {
        MutexLock lock(m_mutex);
        auto it = m_observations.find(event->kindName());
        if (it == m_observations.end())
            return;
        // Working on a copy lets an observer register others during delivery; those get only later
        // events.
        observations = it->second;
    }
    for (auto& observation : observations) {
        if (observation.queue) {
            // The closure keeps its own copies because it may run after publish has returned;
            // errorHandler is then called on that queue.
            observation.queue->async([observer = observation.observer, event, errorHandler] {
                if (auto handled = observer->handle(event); !handled && errorHandler)
                    errorHandler(handled.error());
            });
        } else if (auto handled = observation.observer->handle(event); !handled && errorHandler) {
            errorHandler(handled.error());
        }
    }
}

}  // namespace cqrs

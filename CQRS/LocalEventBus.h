// The in-process event bus: per event kind, the observations in registration order.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CQRS/EventBus.h"
#include "CQRS/TransparentStringHash.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Owner: the host's EventStore. Thread-safe: all methods; observers are called outside the lock, each
// on its observation's queue (asynchronously) or at once on the publishing thread.
class LocalEventBus final : public EventBus {
public:
    LocalEventBus() = default;

    void publish(const EventPtr& event, const ErrorHandler& errorHandler) override;
    void registerObserver(EventObserverPtr observer, std::string_view kind, DispatchQueuePtr queue) override;

private:
    struct EventObservation {
        EventObserverPtr observer;
        DispatchQueuePtr queue;  // null: on the publishing thread
    };

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::unordered_map<std::string, std::vector<EventObservation>, TransparentStringHash, std::equal_to<>>
        m_observations GUARDED_BY(m_mutex);
};

}  // namespace cqrs

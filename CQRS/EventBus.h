// Delivers an event to every observer registered for its kind.
#pragma once

#include <functional>
#include <string_view>

#include "CQRS/Event.h"
#include "CQRS/EventObserver.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Error.h"

namespace cqrs {

class EventBus {
public:
    using ErrorHandler = std::function<void(const Error&)>;

    virtual ~EventBus() = default;

    // Delivers to the observers of the event's own kind, in registration order; an observer's failure
    // goes to the error handler (when given) and does not stop delivery to the others. Never fails.
    virtual void publish(const EventPtr& event, const ErrorHandler& errorHandler) = 0;
    // Adds an observation for the kind; queue null: the observer runs on the publishing thread.
    virtual void registerObserver(EventObserverPtr observer, std::string_view kind, DispatchQueuePtr queue) = 0;
};

using EventBusPtr = std::shared_ptr<EventBus>;

}  // namespace cqrs

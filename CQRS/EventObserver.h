// The receiver of the events of the kinds it is registered for, and the wrapping of an observer in
// per-observer middleware.
#pragma once

#include <memory>

#include "CQRS/Event.h"
#include "CQRS/EventObserverMiddleware.h"
#include "Platform/Error.h"

namespace cqrs {

// Implemented by hosts and by the framework (sagas, projectors). Called on the queue given at
// registration, or on the event store's publishing queue when none was given. A failure goes to the
// event store's error handler.
class EventObserver {
public:
    virtual ~EventObserver() = default;
    virtual Status handle(const EventPtr& event) = 0;
};

using EventObserverPtr = std::shared_ptr<EventObserver>;

// The observer behind middleware w0 ... wk-1: w0 runs first, the observer last. An empty list gives the
// observer itself.
EventObserverPtr usingMiddleware(EventObserverPtr observer, const EventObserverMiddlewareList& middleware);

}  // namespace cqrs

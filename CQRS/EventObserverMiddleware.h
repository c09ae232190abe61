// A step in front of an event observer (or of the whole bus, for store-wide middleware): it sees every
// event on its way and decides whether, and with which event, delivery goes on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CQRS/Event.h"
#include "Platform/Error.h"

namespace cqrs {

// Implemented by hosts. Store-wide middleware runs on the publishing queue; per-observer middleware
// where its observer runs.
class EventObserverMiddleware {
public:
    using Next = std::function<Status(const EventPtr&)>;

    virtual ~EventObserverMiddleware() = default;
    // Calls next to pass the event (or another) on; not calling it stops delivery without error.
    virtual Status handle(const EventPtr& event, const Next& next) = 0;
};

using EventObserverMiddlewarePtr = std::shared_ptr<EventObserverMiddleware>;
using EventObserverMiddlewareList = std::vector<EventObserverMiddlewarePtr>;

}  // namespace cqrs

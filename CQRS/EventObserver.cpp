// Wrapping of event observers in their per-observer middleware.
#include "CQRS/EventObserver.h"

namespace cqrs {
namespace {

// One middleware in front of an observer (which may itself be a wrapper).
class EventObserverWithMiddleware final : public EventObserver {
public:
    EventObserverWithMiddleware(EventObserverPtr observer, EventObserverMiddlewarePtr middleware)
        : m_observer(std::move(observer)), m_middleware(std::move(middleware))
    {
    }

    Status handle(const EventPtr& event) override
    {
        return m_middleware->handle(event, [this](const EventPtr& next) { return m_observer->handle(next); });
    }

private:
    // Set once in the constructor.
    EventObserverPtr m_observer;
    EventObserverMiddlewarePtr m_middleware;
};

}  // namespace

EventObserverPtr usingMiddleware(EventObserverPtr observer, const EventObserverMiddlewareList& middleware)
{
    for (auto it = middleware.rbegin(); it != middleware.rend(); ++it)
        observer = std::make_shared<EventObserverWithMiddleware>(std::move(observer), *it);
    return observer;
}

}  // namespace cqrs

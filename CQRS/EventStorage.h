// Where an event store keeps its events, so that event-sourced aggregates can be rebuilt from the events
// of their entity.
#pragma once

#include <memory>
#include <string>

#include "CQRS/Event.h"
#include "CQRS/EventSequence.h"
#include "CQRS/EventType.h"
#include "Platform/Error.h"

namespace cqrs {

// The event store calls store and load(id) only on its own serial storage queue, and isRegistered and
// registerEvent while the domain is built; implementations need no locks of their own for that use.
class EventStorage {
public:
    virtual ~EventStorage() = default;

    // Whether the storage can store and read events of the type. Default: always.
    virtual bool isRegistered(const EventType& type) const { return true; }
    // Prepares the storage for the type. Default: nothing to prepare.
    virtual void registerEvent(const EventType& type) {}
    template <EventKind E>
    bool isRegistered() const
    {
        return isRegistered(EventType::of<E>());
    }
    template <EventKind E>
    void registerEvent()
    {
        registerEvent(EventType::of<E>());
    }

    // Keeps one event.
    virtual Status store(const EventPtr& event) = 0;
    // Every stored event, in the order stored.
    virtual Expected<EventSequence> load() = 0;
    // The stored events whose entity id equals the id (exact comparison), in the order stored.
    virtual Expected<EventSequence> load(const std::string& id) = 0;
};

using EventStoragePtr = std::shared_ptr<EventStorage>;

}  // namespace cqrs

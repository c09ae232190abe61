// An event: a fact about one entity, stored by the event store and delivered to the observers of its
// kind. Events encode to and decode from JSON (nlohmann to_json/from_json of the concrete type), which
// is how a file storage keeps them.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>

#include "CQRS/Kind.h"

namespace cqrs {

// The interface of every event. A concrete event derives from EventOf<Self>, declares
// `static constexpr std::string_view kind = "..."` and has to_json/from_json.
// Thread-safety: events are immutable once published and shared as EventPtr.
class Event {
public:
    virtual ~Event() = default;

    // The kind of this value's own (dynamic) type.
    virtual std::string_view kindName() const = 0;
    // The id of the entity the event is about.
    virtual std::string entityId() const = 0;

    // This event as an E, or null when it is of another type.
    template <class E>
    const E* as() const
    {
        return dynamic_cast<const E*>(this);
    }
};

using EventPtr = std::shared_ptr<const Event>;

template <class T>
concept EventKind = std::derived_from<T, Event> && HasKind<T>;

// Supplies kindName() from the derived type's static kind.
template <class Derived>
class EventOf : public Event {
public:
    std::string_view kindName() const final { return kindOf<Derived>(); }
};

}  // namespace cqrs

// An aggregate that keeps no state between commands: it is rebuilt for every command from the events
// stored for its entity id.
#pragma once

#include "CQRS/Aggregate.h"

namespace cqrs {

class EventSourcedAggregate : public Aggregate {
public:
    // Changes the aggregate's state by one event; also called for events of kinds it does not handle.
    virtual void apply(const EventPtr& event) = 0;
};

// Base of a concrete event-sourced aggregate: supplies kindName() from the derived type's static kind.
template <class Derived>
class EventSourcedAggregateOf : public EventSourcedAggregate {
public:
    std::string_view kindName() const final { return kindOf<Derived>(); }
};

}  // namespace cqrs

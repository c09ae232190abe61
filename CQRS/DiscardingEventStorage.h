// The event storage of a domain whose events only drive observers: it keeps nothing, so a long-lived
// domain that publishes on a timer does not grow. Event-sourced aggregates cannot be used over it (their
// events never load back).
#pragma once

#include "CQRS/EventStorage.h"

namespace cqrs {

// Stateless; thread-safe.
class DiscardingEventStorage final : public EventStorage {
public:
    Status store(const EventPtr&) override { return {}; }
    Expected<EventSequence> load() override { return EventSequence::of({}); }
    Expected<EventSequence> load(const std::string&) override { return EventSequence::of({}); }
};

}  // namespace cqrs

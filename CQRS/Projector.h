// A projector keeps one repository's entities up to date from the event stream: it updates the
// entities an event concerns or produces a new entity.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "CQRS/Entity.h"
#include "CQRS/Event.h"
#include "CQRS/Projection.h"
#include "Platform/Error.h"

namespace cqrs {

// Implemented by hosts. Runs where its observation runs (its registration's queue, or the publishing
// queue).
template <EntityModel M>
class Projector {
public:
    using Model = M;
    using Matcher = std::function<bool(const EventPtr&, const M&)>;

    virtual ~Projector() = default;
    // A predicate choosing the entities the event applies to, or nothing to apply it to the entity
    // whose id is the event's entity id. Default: nothing.
    virtual std::optional<Matcher> matcher(const EventPtr& event) { return std::nullopt; }
    // A new entity for an event about an entity not yet in the repository, or nothing.
    virtual Expected<std::optional<M>> produce(const EventPtr& event) = 0;
    // What the event does to an existing entity.
    virtual Expected<Projection<M>> project(const EventPtr& event, const M& entity) = 0;
};

}  // namespace cqrs

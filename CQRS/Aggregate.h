// An aggregate: the domain object that decides. A command bound to an aggregate type is handled by
// loading the instance for the command's entity id, letting it handle the command and publish events,
// and saving it again.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "CQRS/Command.h"
#include "CQRS/Event.h"
#include "Platform/Error.h"

namespace cqrs {

// Implemented by hosts through EventSourcedAggregate or DataSourcedAggregate. Runs on the thread that
// performs the command.
class Aggregate {
public:
    // Publishes one event; valid only during handle.
    using Publisher = std::function<Status(const EventPtr&)>;

    virtual ~Aggregate() = default;

    // The kind of this value's own (dynamic) type.
    virtual std::string_view kindName() const = 0;
    // Handles one command, calling publisher once per event it emits, in order.
    virtual Status handle(const CommandPtr& command, const Publisher& publisher) = 0;
};

using AggregatePtr = std::shared_ptr<Aggregate>;

template <class T>
concept AggregateType = std::derived_from<T, Aggregate> && HasKind<T>;

}  // namespace cqrs

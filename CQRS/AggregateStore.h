// Where aggregates are loaded from and saved to, and how the events they emit are distributed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "CQRS/Aggregate.h"

namespace cqrs {

// Runs on the thread that performs the command.
class AggregateStore {
public:
    virtual ~AggregateStore() = default;

    // The aggregate of the kind for the entity id; fails with AggregateStoreError::unregisteredAggregate
    // when the kind is unknown, or with the error of reading it.
    virtual Expected<AggregatePtr> load(std::string_view kind, const std::string& id) = 0;
    virtual Status save(const AggregatePtr& aggregate, const std::string& id) = 0;
    // Hands on one event the aggregate emitted while handling the command.
    virtual Status distribute(const EventPtr& event, Aggregate& publishedBy, const CommandPtr& inResponseTo) = 0;
};

using AggregateStorePtr = std::shared_ptr<AggregateStore>;

}  // namespace cqrs

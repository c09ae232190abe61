// An aggregate that is an entity kept in a repository: found there (or made new), and saved back after
// every successful command.
#pragma once

#include <string>

#include "CQRS/Aggregate.h"

namespace cqrs {

class DataSourcedAggregate : public Aggregate {
public:
    // The entity id; the repository keys the aggregate by it.
    virtual std::string id() const = 0;
};

// Base of a concrete data-sourced aggregate: supplies kindName() from the derived type's static kind.
template <class Derived>
class DataSourcedAggregateOf : public DataSourcedAggregate {
public:
    std::string_view kindName() const final { return kindOf<Derived>(); }
};

}  // namespace cqrs

// The writing half of a repository of entities.
#pragma once

#include "CQRS/Entity.h"
#include "Platform/Error.h"

namespace cqrs {

// Thread-safety: up to the implementation.
template <EntityModel M>
class WriteableRepository {
public:
    using Model = M;

    virtual ~WriteableRepository() = default;
    // Inserts, or replaces the entity with the same id.
    virtual Status save(const M& entity) = 0;
    // Removes the entity with the entity's id; nothing happens when there is none.
    virtual Status remove(const M& entity) = 0;
};

}  // namespace cqrs

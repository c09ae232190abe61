// The reading half of a repository of entities.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CQRS/Entity.h"
#include "Platform/Error.h"

namespace cqrs {

// Thread-safety: up to the implementation.
template <EntityModel M>
class ReadableRepository {
public:
    using Model = M;

    virtual ~ReadableRepository() = default;
    // The entity with the id, or nothing.
    virtual Expected<std::optional<M>> find(const std::string& id) = 0;
    // Every entity.
    virtual Expected<std::vector<M>> findAll() = 0;
};

}  // namespace cqrs

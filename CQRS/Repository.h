// A repository: readable and writeable, over one model type.
#pragma once

#include <concepts>
#include <memory>

#include "CQRS/ReadableRepository.h"
#include "CQRS/WriteableRepository.h"

namespace cqrs {

template <EntityModel M>
class Repository : public ReadableRepository<M>, public WriteableRepository<M> {
public:
    using Model = M;
};

// Anything with the four repository operations over a model type named Model.
template <class R>
concept RepositoryLike = requires(R& repository, const typename R::Model& entity, const std::string& id) {
    typename R::Model;
    { repository.find(id) } -> std::same_as<Expected<std::optional<typename R::Model>>>;
    { repository.findAll() } -> std::same_as<Expected<std::vector<typename R::Model>>>;
    { repository.save(entity) } -> std::same_as<Status>;
    { repository.remove(entity) } -> std::same_as<Status>;
};

}  // namespace cqrs

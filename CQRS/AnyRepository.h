// A repository of one model type that forwards to any repository of that model, whatever its type.
#pragma once

#include <functional>
#include <memory>

#include "CQRS/Repository.h"

namespace cqrs {

// Holds the wrapped repository strongly. Thread-safety: that of the wrapped repository; every call
// forwards on the caller's thread.
template <EntityModel M>
class AnyRepository final : public Repository<M> {
public:
    template <RepositoryLike R>
        requires std::same_as<typename R::Model, M>
    explicit AnyRepository(std::shared_ptr<R> repository)
        : m_find([repository](const std::string& id) { return repository->find(id); }),
          m_findAll([repository] { return repository->findAll(); }),
          m_save([repository](const M& entity) { return repository->save(entity); }),
          m_remove([repository](const M& entity) { return repository->remove(entity); })
    {
    }

    Expected<std::optional<M>> find(const std::string& id) override { return m_find(id); }
    Expected<std::vector<M>> findAll() override { return m_findAll(); }
    Status save(const M& entity) override { return m_save(entity); }
    Status remove(const M& entity) override { return m_remove(entity); }

private:
    // Set once in the constructor.
    std::function<Expected<std::optional<M>>(const std::string&)> m_find;
    std::function<Expected<std::vector<M>>()> m_findAll;
    std::function<Status(const M&)> m_save;
    std::function<Status(const M&)> m_remove;
};

}  // namespace cqrs

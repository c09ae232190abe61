// A repository observer that forwards to any observer of the same repository type.
#pragma once

#include <functional>
#include <memory>

#include "CQRS/RepositoryObserver.h"

namespace cqrs {

// Holds the wrapped observer strongly. Called where the wrapped observer would be.
template <RepositoryLike R>
class AnyRepositoryObserver final : public RepositoryObserver<R> {
public:
    using Model = typename R::Model;

    template <class O>
        requires RepositoryObserverLike<O, R>
    explicit AnyRepositoryObserver(std::shared_ptr<O> observer)
        : m_didSaveEntity([observer](R& repository, const Model& entity) { observer->didSaveEntity(repository, entity); }),
          m_didRemoveEntity(
              [observer](R& repository, const Model& entity) { observer->didRemoveEntity(repository, entity); })
    {
    }

    void didSaveEntity(R& repository, const Model& entity) override { m_didSaveEntity(repository, entity); }
    void didRemoveEntity(R& repository, const Model& entity) override { m_didRemoveEntity(repository, entity); }

private:
    // Set once in the constructor.
    std::function<void(R&, const Model&)> m_didSaveEntity;
    std::function<void(R&, const Model&)> m_didRemoveEntity;
};

}  // namespace cqrs

// Told about every entity saved into or removed from an observable repository.
#pragma once

#include "CQRS/Repository.h"

namespace cqrs {

// Implemented by hosts. Called synchronously on the thread that saved or removed, after the change.
template <RepositoryLike R>
class RepositoryObserver {
public:
    using Repo = R;

    virtual ~RepositoryObserver() = default;
    virtual void didSaveEntity(R& repository, const typename R::Model& entity) = 0;
    virtual void didRemoveEntity(R& repository, const typename R::Model& entity) = 0;
};

// Anything with the two observer operations for repositories of type R.
template <class O, class R>
concept RepositoryObserverLike = requires(O& observer, R& repository, const typename R::Model& entity) {
    observer.didSaveEntity(repository, entity);
    observer.didRemoveEntity(repository, entity);
};

}  // namespace cqrs

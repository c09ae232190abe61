// A repository wrapper that tells its observers about every successful save and removal, after the
// change, in registration order, on the thread that made it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "CQRS/AnyRepositoryObserver.h"
#include "CQRS/Repository.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Owner: the host. Holds the wrapped repository and its observers strongly. Thread-safe: registration
// and the observer list are guarded by m_mutex; observers are called outside the lock. The wrapped
// repository's own thread-safety applies to the forwarded calls.
template <RepositoryLike R>
class ObservableRepository final : public Repository<typename R::Model> {
public:
    using Model = typename R::Model;

    explicit ObservableRepository(std::shared_ptr<R> repository) : m_repository(std::move(repository)) {}

    // Appends the observer; one registered twice is told twice. Observers cannot be removed.
    template <class O>
        requires RepositoryObserverLike<O, R>
    void registerObserver(std::shared_ptr<O> observer)
    {
        auto wrapped = std::make_shared<AnyRepositoryObserver<R>>(std::move(observer));
        MutexLock lock(m_mutex);
        m_observers.push_back(std::move(wrapped));
    }

    Expected<std::optional<Model>> find(const std::string& id) override { return m_repository->find(id); }
    Expected<std::vector<Model>> findAll() override { return m_repository->findAll(); }

    // A failure of the wrapped save is returned and nobody is told.
    Status save(const Model& entity) override
    {
        TRY(m_repository->save(entity));
        for (const auto& observer : observers())
            observer->didSaveEntity(*m_repository, entity);
        return {};
    }

    Status remove(const Model& entity) override
    {
        TRY(m_repository->remove(entity));
        for (const auto& observer : observers())
            observer->didRemoveEntity(*m_repository, entity);
        return {};
    }

    const std::shared_ptr<R>& repository() const { return m_repository; }

private:
    std::vector<std::shared_ptr<AnyRepositoryObserver<R>>> observers() const
    {
        MutexLock lock(m_mutex);
        return m_observers;
    }

    // Set once in the constructor.
    std::shared_ptr<R> m_repository;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::vector<std::shared_ptr<AnyRepositoryObserver<R>>> m_observers GUARDED_BY(m_mutex);
};

// A new observable wrapper of the repository, with no observers; each call makes its own wrapper.
template <RepositoryLike R>
std::shared_ptr<ObservableRepository<R>> observable(std::shared_ptr<R> repository)
{
    return std::make_shared<ObservableRepository<R>>(std::move(repository));
}

}  // namespace cqrs

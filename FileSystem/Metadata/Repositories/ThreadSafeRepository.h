// Makes each operation of any repository atomic under one lock (a sequence of operations is not).
#pragma once

#include <memory>
#include <mutex>

#include "CQRS/Repository.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex is held for the whole forwarded call).
template <cqrs::EntityModel M>
class ThreadSafeRepository : public cqrs::Repository<M> {
public:
    explicit ThreadSafeRepository(std::shared_ptr<cqrs::Repository<M>> repository) : m_innerRepository(std::move(repository)) {}

    Expected<std::optional<M>> find(const std::string& id) override
    {
        MutexLock lock(m_mutex);
        return m_innerRepository->find(id);
    }
    Expected<std::vector<M>> findAll() override
    {
        MutexLock lock(m_mutex);
        return m_innerRepository->findAll();
    }
    Status save(const M& entity) override
    {
        MutexLock lock(m_mutex);
        return m_innerRepository->save(entity);
    }
    Status remove(const M& entity) override
    {
        MutexLock lock(m_mutex);
        return m_innerRepository->remove(entity);
    }

private:
    Mutex m_mutex;
    // Set once in the constructor; used under m_mutex.
    const std::shared_ptr<cqrs::Repository<M>> m_innerRepository GUARDED_BY(m_mutex);
};

// A repository that keeps its entities in memory, by id. No operation fails.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "CQRS/Repository.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Owner: the host. Thread-safe: all methods (projectors and aggregates may reach one repository from
// several queues); findAll returns the entities in no defined order.
template <EntityModel M>
class InMemoryRepository final : public Repository<M> {
public:
    InMemoryRepository() = default;

    Expected<std::optional<M>> find(const std::string& id) override
    {
        MutexLock lock(m_mutex);
        auto it = m_storage.find(id);
        if (it == m_storage.end())
            return std::optional<M>();
        return std::optional<M>(it->second);
    }

    Expected<std::vector<M>> findAll() override
    {
        MutexLock lock(m_mutex);
        std::vector<M> all;
        all.reserve(m_storage.size());
        for (const auto& [id, entity] : m_storage)
            all.push_back(entity);
        return all;
    }

    Status save(const M& entity) override
    {
        auto id = entityIdOf(entity);
        MutexLock lock(m_mutex);
        m_storage.insert_or_assign(std::move(id), entity);
        return {};
    }

    Status remove(const M& entity) override
    {
        auto id = entityIdOf(entity);
        MutexLock lock(m_mutex);
        m_storage.erase(id);
        return {};
    }

private:
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::unordered_map<std::string, M> m_storage GUARDED_BY(m_mutex);
};

}  // namespace cqrs

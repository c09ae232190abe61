// A key-value cache of shared objects over an evictable cache, with an optional policy that decides
// whether an object may be stored and whether a stored one is still valid. Keys compare exactly, case
// included. Any entry may be discarded at any time, so a miss is always a normal answer.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Common/Cache/DKCachePolicyProtocol.h"
#include "Common/Cache/EvictableCache.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. One lock (m_mutex) covers the policy and the entries, so a store and the
// policy's stamp of it, or a read and the policy's restamp, happen together.
// Lock order: m_mutex, then the policy's own lock, then the evictable cache's.
template <typename T>
class DKSimpleCache {
public:
    using Policy = DKCachePolicyProtocol<T>;

    explicit DKSimpleCache(std::size_t countLimit = EvictableCache<std::string, std::shared_ptr<T>>::kDefaultCountLimit)
        : m_cache(countLimit)
    {
    }

    void setPolicy(std::shared_ptr<Policy> policy)
    {
        MutexLock lock(m_mutex);
        m_policy = std::move(policy);
    }
    void disablePolicy() { setPolicy(nullptr); }
    std::shared_ptr<Policy> policy() const
    {
        MutexLock lock(m_mutex);
        return m_policy;
    }

    // Stores the object unless the policy refuses it; a refused store leaves an earlier entry in place.
    void setObject(std::shared_ptr<T> object, std::string_view key)
    {
        MutexLock lock(m_mutex);
        if (m_policy && !m_policy->canStoreObject(object, key))
            return;
        m_cache.setObject(std::string(key), std::move(object));
    }
    // The stored object, or nullptr; an object the policy no longer validates is answered as nullptr
    // while its entry stays.
    std::shared_ptr<T> objectForKey(std::string_view key)
    {
        MutexLock lock(m_mutex);
        auto found = m_cache.object(std::string(key));
        if (!found || !*found)
            return nullptr;
        if (m_policy && !m_policy->validateObject(*found, key))
            return nullptr;
        return *found;
    }
    bool containsObjectForKey(std::string_view key) { return objectForKey(key) != nullptr; }
    // Removal does not tell the policy.
    void removeObjectForKey(std::string_view key)
    {
        std::optional<std::shared_ptr<T>> dropped;  // destroyed after the lock is released
        MutexLock lock(m_mutex);
        dropped = m_cache.removeObject(std::string(key));
    }
    void removeAllObjects()
    {
        MutexLock lock(m_mutex);
        m_cache.removeAllObjects();
    }
    // Entries held, valid or not.
    std::size_t count() const { return m_cache.count(); }

private:
    mutable Mutex m_mutex;
    std::shared_ptr<Policy> m_policy GUARDED_BY(m_mutex);
    // Thread-safe itself (count() reads it unlocked); m_mutex keeps a policy's check and the change it
    // allows together.
    EvictableCache<std::string, std::shared_ptr<T>> m_cache;
};

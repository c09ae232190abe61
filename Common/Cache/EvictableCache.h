// A thread-safe key-value cache that may discard any entry at any time, so a miss is always a normal
// answer. It stands in for the platform's memory-pressure cache: Linux gives no such signal to a process,
// so the cache keeps at most `countLimit` entries and drops the least recently used one beyond that;
// removeAllObjects() is what a low-memory handler calls.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (one mutex guards the table and the use order).
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class EvictableCache {
public:
    // Entries kept before the least recently used is dropped.
    static constexpr std::size_t kDefaultCountLimit = 4096;

    explicit EvictableCache(std::size_t countLimit = kDefaultCountLimit) : m_countLimit(countLimit ? countLimit : 1) {}
    EvictableCache(const EvictableCache&) = delete;
    EvictableCache& operator=(const EvictableCache&) = delete;

    void setObject(const Key& key, Value value)
    {
        // Replaced and evicted values are destroyed after the lock is released: a destructor may call
        // back into its owner.
        std::list<std::pair<Key, Value>> dropped;
        MutexLock lock(m_mutex);
        auto position = m_index.find(key);
        if (position != m_index.end()) {
            std::swap(position->second->second, value);
            m_order.splice(m_order.begin(), m_order, position->second);
            dropped.emplace_back(key, std::move(value));
            return;
        }
        m_order.emplace_front(key, std::move(value));
        m_index.emplace(key, m_order.begin());
        evictLocked(dropped);
    }
    // The stored value, or none (also when it was discarded); a hit counts as a use.
    std::optional<Value> object(const Key& key)
    {
        MutexLock lock(m_mutex);
        auto position = m_index.find(key);
        if (position == m_index.end())
            return std::nullopt;
        m_order.splice(m_order.begin(), m_order, position->second);
        return position->second->second;
    }
    // Removes the entry and answers its value (none when there was none).
    std::optional<Value> removeObject(const Key& key)
    {
        MutexLock lock(m_mutex);
        auto position = m_index.find(key);
        if (position == m_index.end())
            return std::nullopt;
        std::optional<Value> removed(std::move(position->second->second));
        m_order.erase(position->second);
        m_index.erase(position);
        return removed;
    }
    void removeAllObjects()
    {
        std::list<std::pair<Key, Value>> dropped;
        {
            MutexLock lock(m_mutex);
            m_index.clear();
            dropped.swap(m_order);
        }
        // Values are destroyed here, outside the lock: a destructor may call back into its owner.
    }
    void setCountLimit(std::size_t countLimit)
    {
        std::list<std::pair<Key, Value>> dropped;
        MutexLock lock(m_mutex);
        m_countLimit = countLimit ? countLimit : 1;
        evictLocked(dropped);
    }
    std::size_t countLimit() const
    {
        MutexLock lock(m_mutex);
        return m_countLimit;
    }
    std::size_t count() const
    {
        MutexLock lock(m_mutex);
        return m_index.size();
    }

private:
    // Moves the least recently used entries beyond the limit into `dropped`.
    void evictLocked(std::list<std::pair<Key, Value>>& dropped) REQUIRES(m_mutex)
    {
        while (m_index.size() > m_countLimit) {
            m_index.erase(m_order.back().first);
            dropped.splice(dropped.begin(), m_order, std::prev(m_order.end()));
        }
    }

    mutable Mutex m_mutex;
    std::size_t m_countLimit GUARDED_BY(m_mutex);
    std::list<std::pair<Key, Value>> m_order GUARDED_BY(m_mutex);  // most recently used first
    std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator, Hash> m_index GUARDED_BY(m_mutex);
};

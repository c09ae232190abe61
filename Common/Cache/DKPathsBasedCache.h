// A cache of absolute paths held in a tree of lower-cased path-component levels, one object per path,
// under an optional policy. Removing a path removes everything below it. Only absolute paths are cached;
// "/a/b/" and "/a/b" are different keys.
#pragma once

#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Cache/DKCachePolicyProtocol.h"
#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods, under one lock (m_mutex) that also covers the policy's calls.
// Lock order: m_mutex, then the policy's own lock.
template <typename T>
class DKPathsBasedCache {
public:
    using Policy = DKCachePolicyProtocol<T>;

    DKPathsBasedCache() = default;
    DKPathsBasedCache(const DKPathsBasedCache&) = delete;
    DKPathsBasedCache& operator=(const DKPathsBasedCache&) = delete;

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

    // Stores the object at the path's level, creating missing levels; nothing for a relative or empty
    // path, or when the policy refuses the object.
    void setObject(std::shared_ptr<T> object, std::string_view path)
    {
        const auto key = Unicode::lowercased(path);
        const auto components = CloudPath::platformComponents(key);
        if (!isAbsolute(components))
            return;
        std::shared_ptr<T> replaced;
        {
            MutexLock lock(m_mutex);
            Level* level = &m_root;
            for (std::size_t i = 1; i < components.size(); ++i) {
                auto& sublevel = level->sublevels[components[i]];
                if (!sublevel)
                    sublevel = std::make_unique<Level>();
                level = sublevel.get();
            }
            if (m_policy && !m_policy->canStoreObject(object, key))
                return;
            replaced = std::exchange(level->cachedObject, std::move(object));
        }
    }
    // The object of the path, or nullptr; an object the policy no longer validates is cleared.
    std::shared_ptr<T> objectForKey(std::string_view path)
    {
        const auto key = Unicode::lowercased(path);
        const auto components = CloudPath::platformComponents(key);
        if (!isAbsolute(components))
            return nullptr;
        std::shared_ptr<T> expired;
        MutexLock lock(m_mutex);
        Level* level = findLocked(components);
        if (!level || !level->cachedObject)
            return nullptr;
        if (m_policy && !m_policy->validateObject(level->cachedObject, key)) {
            expired = std::move(level->cachedObject);
            level->cachedObject = nullptr;
            return nullptr;
        }
        return level->cachedObject;
    }
    bool containsObjectForKey(std::string_view path) { return objectForKey(path) != nullptr; }
    // Clears the path's object and every level below it; the path's own level stays, empty.
    void removeObjectForKey(std::string_view path)
    {
        const auto components = CloudPath::platformComponents(Unicode::lowercased(path));
        if (!isAbsolute(components))
            return;
        Level dropped;
        {
            MutexLock lock(m_mutex);
            Level* level = findLocked(components);
            if (!level)
                return;
            // Objects are destroyed after the lock is released.
            dropped.cachedObject = std::move(level->cachedObject);
            dropped.sublevels.swap(level->sublevels);
            level->cachedObject = nullptr;
        }
    }
    void removeAllObjects() { removeObjectForKey("/"); }

private:
    struct Level {
        std::shared_ptr<T> cachedObject;
        std::unordered_map<std::string, std::unique_ptr<Level>> sublevels;
    };

    static bool isAbsolute(const std::vector<std::string>& components)
    {
        return !components.empty() && components.front() == "/";
    }
    Level* findLocked(const std::vector<std::string>& components) REQUIRES(m_mutex)
    {
        Level* level = &m_root;
        for (std::size_t i = 1; i < components.size(); ++i) {
            auto position = level->sublevels.find(components[i]);
            if (position == level->sublevels.end())
                return nullptr;
            level = position->second.get();
        }
        return level;
    }

    mutable Mutex m_mutex;
    std::shared_ptr<Policy> m_policy GUARDED_BY(m_mutex);
    Level m_root GUARDED_BY(m_mutex);
};

// An evictable cache of shared objects keyed by text without regard to letter case. The spelling of a
// key is not recorded. Any entry may be discarded at any time (see EvictableCache.h), so a miss is always
// a normal answer.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "Common/Cache/EvictableCache.h"
#include "Common/Collections/CaseInsensitiveKey.h"

// Thread-safe: all methods.
template <typename T>
class OVCaseInsensitiveCache {
public:
    explicit OVCaseInsensitiveCache(std::size_t countLimit = EvictableCache<std::string, std::shared_ptr<T>>::kDefaultCountLimit)
        : m_objects(countLimit)
    {
    }

    // The object under any spelling, or nullptr (also when it has been discarded).
    std::shared_ptr<T> objectForKey(std::string_view key)
    {
        auto found = m_objects.object(foldKey(key));
        return found ? *found : nullptr;
    }
    void setObject(std::shared_ptr<T> object, std::string_view key) { m_objects.setObject(foldKey(key), std::move(object)); }
    void removeObjectForKey(std::string_view key) { m_objects.removeObject(foldKey(key)); }
    void removeAllObjects() { m_objects.removeAllObjects(); }
    std::size_t count() const { return m_objects.count(); }

private:
    static std::string foldKey(std::string_view key) { return CaseInsensitiveKey::fold(key, CanonicalEquivalence::distinct); }

    // Thread-safe on its own.
    EvictableCache<std::string, std::shared_ptr<T>> m_objects;
};

// The older code's case-insensitive dictionary: finds an object by any letter case of its key and
// remembers the spelling last used to store it. Keys that differ in Unicode composition are two entries.
// Built on the one case-insensitive dictionary of the foundation.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Collections/CaseInsensitiveDictionary.h"

// Not synchronized: a caller that shares one between threads holds its own lock around every use (or
// shares a frozen snapshot from copy()).
template <typename Object>
class OVCaseInsensitiveDictionary {
public:
    OVCaseInsensitiveDictionary() = default;

    std::size_t count() const { return m_entries.count(); }
    // The object stored under any spelling of the key, or nullptr. Valid until the next change.
    const Object* objectForKey(std::string_view key) const { return m_entries.find(key); }
    Object* objectForKey(std::string_view key) { return m_entries.find(key); }
    // Stores under the lower-cased key, replacing an object of any spelling; records this spelling.
    void setObject(Object object, std::string_view key) { m_entries.set(key, std::move(object)); }
    void removeObjectForKey(std::string_view key) { m_entries.remove(key); }
    void removeAllObjects() { m_entries.removeAll(); }
    // With an object, as setObject(); with none, as removeObjectForKey().
    void setObjectForKeyedSubscript(std::optional<Object> object, std::string_view key)
    {
        m_entries.update(key, std::move(object));
    }
    // The keys in their recorded spellings (unordered).
    std::vector<std::string> allKeys() const { return m_entries.keys(); }
    std::vector<Object> allValues() const { return m_entries.values(); }
    // The lower-cased keys with their objects: {"docs": 2}.
    std::string description() const
    {
        std::string text = "{";
        bool first = true;
        for (const auto& [folded, element] : m_entries.items()) {
            text += first ? "" : ", ";
            first = false;
            text += CollectionDescription::quoted(folded) + ": " + CollectionDescription::of(element.value);
        }
        return text + "}";
    }

    // A frozen, independent snapshot for reading, safe to share between threads.
    std::shared_ptr<const OVCaseInsensitiveDictionary> copy() const
    {
        return std::make_shared<const OVCaseInsensitiveDictionary>(*this);
    }
    // An independent dictionary that can be changed further.
    OVCaseInsensitiveDictionary mutableCopy() const { return *this; }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    CaseInsensitiveDictionary<Object> m_entries;
};

// The older code's case-insensitive set of texts: answers membership for any letter case and keeps the
// first spelling added (unlike CaseInsensitiveSet, which keeps the last). Texts that differ in Unicode
// composition are two members.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Collections/CaseInsensitiveSet.h"

// Not synchronized: a caller that shares one between threads holds its own lock around every use (or
// shares a frozen snapshot from copy()).
class OVCaseInsensitiveSet {
public:
    OVCaseInsensitiveSet() = default;
    static OVCaseInsensitiveSet set() { return OVCaseInsensitiveSet(); }
    // Adds every text in order, so among spellings of one text the earliest stays.
    static OVCaseInsensitiveSet setWithArray(const std::vector<std::string>& texts)
    {
        OVCaseInsensitiveSet result;
        for (const auto& text : texts)
            result.addObject(text);
        return result;
    }

    std::size_t count() const { return m_members.count(); }
    bool containsObject(std::string_view text) const { return m_members.contains(text); }
    // Adds the text only when no spelling of it is present; an existing spelling stays unchanged.
    void addObject(std::string_view text) { m_members.insertIfAbsent(text); }
    void removeObject(std::string_view text) { m_members.remove(text); }
    void removeAllObjects() { m_members.removeAll(); }
    // The stored spellings (unordered).
    std::vector<std::string> allObjects() const { return m_members.allObjects(); }
    std::string description() const { return m_members.description(); }

    std::shared_ptr<const OVCaseInsensitiveSet> copy() const { return std::make_shared<const OVCaseInsensitiveSet>(*this); }
    OVCaseInsensitiveSet mutableCopy() const { return *this; }

    auto begin() const { return m_members.begin(); }
    auto end() const { return m_members.end(); }

private:
    CaseInsensitiveSet m_members;
};

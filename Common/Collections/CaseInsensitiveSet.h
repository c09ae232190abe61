// A set of texts that answers membership for any letter case and keeps one spelling per member: insert()
// keeps the spelling last inserted, insertIfAbsent() the first. Value type: copies are independent. The
// rule for canonically equivalent spellings is a template parameter (see CaseInsensitiveKey.h).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Collections/CaseInsensitiveKey.h"
#include "Common/Collections/CollectionDescription.h"

// Not synchronized: a caller that shares one between threads holds its own lock around every use.
template <CanonicalEquivalence Equivalence = CanonicalEquivalence::distinct>
class BasicCaseInsensitiveSet {
public:
    using Items = std::unordered_map<std::string, std::string>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        explicit const_iterator(Items::const_iterator position) : m_position(position) {}
        reference operator*() const { return m_position->second; }
        pointer operator->() const { return &m_position->second; }
        const_iterator& operator++()
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto previous = *this;
            ++m_position;
            return previous;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        Items::const_iterator m_position;
    };
    using iterator = const_iterator;

    static constexpr CanonicalEquivalence kEquivalence = Equivalence;

    // Creating an empty set allocates nothing.
    BasicCaseInsensitiveSet() = default;
    // Inserts in order, so among spellings of one text the last stays.
    BasicCaseInsensitiveSet(std::initializer_list<std::string_view> members)
    {
        for (auto member : members)
            insert(member);
    }

    static std::string foldKey(std::string_view text) { return CaseInsensitiveKey::fold(text, Equivalence); }

    // Stores the text; a member of another spelling takes this spelling.
    void insert(std::string_view text)
    {
        auto [position, inserted] = m_items.try_emplace(foldKey(text), text);
        if (!inserted)
            position->second.assign(text);
    }
    // Stores the text only when no spelling of it is present; true when it was added.
    bool insertIfAbsent(std::string_view text) { return m_items.try_emplace(foldKey(text), text).second; }
    // Removes any spelling of the text; true when one was present.
    bool remove(std::string_view text) { return m_items.erase(foldKey(text)) > 0; }
    void removeAll() { m_items.clear(); }

    bool contains(std::string_view text) const { return m_items.contains(foldKey(text)); }
    // The stored spelling of the text, or nullptr. Valid until the next change.
    const std::string* member(std::string_view text) const
    {
        auto position = m_items.find(foldKey(text));
        return position == m_items.end() ? nullptr : &position->second;
    }
    std::size_t count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.empty(); }
    std::vector<std::string> allObjects() const { return std::vector<std::string>(begin(), end()); }

    // Iteration follows the hash table: neither insertion order nor sorted, stable while unchanged.
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }
    const Items& items() const { return m_items; }

    // The folded texts mapped to the stored spellings: {"report": "Report"}.
    std::string description() const
    {
        std::string text = "{";
        bool first = true;
        for (const auto& [folded, stored] : m_items) {
            text += first ? "" : ", ";
            first = false;
            text += CollectionDescription::quoted(folded) + ": " + CollectionDescription::quoted(stored);
        }
        return text + "}";
    }

private:
    Items m_items;
};

// The foundation's rule: spellings that differ in Unicode composition are two members.
using CaseInsensitiveSet = BasicCaseInsensitiveSet<CanonicalEquivalence::distinct>;
// The locking engine's rule: canonically equivalent spellings are one member.
using CanonicalCaseInsensitiveSet = BasicCaseInsensitiveSet<CanonicalEquivalence::equal>;

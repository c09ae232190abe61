// A dictionary from text keys to values that finds an entry by any letter case of its key and keeps the
// spelling of the key last stored, so what it hands back is a real path, never a folded one. Value type:
// copies are independent. The rule for canonically equivalent spellings is a template parameter (see
// CaseInsensitiveKey.h).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Collections/CaseInsensitiveKey.h"
#include "Common/Collections/CollectionDescription.h"

// Not synchronized: a caller that shares one between threads holds its own lock around every use.
template <typename Value, CanonicalEquivalence Equivalence = CanonicalEquivalence::distinct>
class BasicCaseInsensitiveDictionary {
public:
    // What indexing and iteration give: the key as last stored, and the value.
    struct Element {
        std::string key;
        Value value;
    };
    using Items = std::unordered_map<std::string, Element>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = const Element*;
        using reference = const Element&;

        const_iterator() = default;
        explicit const_iterator(typename Items::const_iterator position) : m_position(position) {}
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
        typename Items::const_iterator m_position;
    };
    using iterator = const_iterator;

    static constexpr CanonicalEquivalence kEquivalence = Equivalence;

    // Creating an empty dictionary allocates nothing.
    BasicCaseInsensitiveDictionary() = default;
    BasicCaseInsensitiveDictionary(std::initializer_list<std::pair<std::string, Value>> elements)
    {
        for (const auto& [key, value] : elements)
            set(key, value);
    }

    static std::string foldKey(std::string_view key) { return CaseInsensitiveKey::fold(key, Equivalence); }

    // Stores the value under any spelling of the key, replacing the stored pair completely: both the value
    // and the recorded spelling become this call's.
    void set(std::string_view key, Value value)
    {
        auto folded = foldKey(key);
        auto position = m_items.find(folded);
        if (position == m_items.end()) {
            m_items.emplace(std::move(folded), Element{std::string(key), std::move(value)});
            return;
        }
        position->second.key.assign(key);
        position->second.value = std::move(value);
    }
    // With a value, as set(); with none, as remove().
    void update(std::string_view key, std::optional<Value> value)
    {
        if (value)
            set(key, std::move(*value));
        else
            remove(key);
    }
    // Removes the entry of any spelling and answers it (none when there was none).
    std::optional<Element> remove(std::string_view key)
    {
        auto position = m_items.find(foldKey(key));
        if (position == m_items.end())
            return std::nullopt;
        std::optional<Element> removed(std::move(position->second));
        m_items.erase(position);
        return removed;
    }
    void removeAll() { m_items.clear(); }

    // The value stored under any spelling of the key, or nullptr. Valid until the next change.
    const Value* find(std::string_view key) const
    {
        auto position = m_items.find(foldKey(key));
        return position == m_items.end() ? nullptr : &position->second.value;
    }
    Value* find(std::string_view key)
    {
        auto position = m_items.find(foldKey(key));
        return position == m_items.end() ? nullptr : &position->second.value;
    }
    // The stored pair (recorded spelling and value), or nullptr. Valid until the next change.
    const Element* element(std::string_view key) const
    {
        auto position = m_items.find(foldKey(key));
        return position == m_items.end() ? nullptr : &position->second;
    }
    std::optional<Value> value(std::string_view key) const
    {
        const Value* found = find(key);
        return found ? std::optional<Value>(*found) : std::nullopt;
    }
    bool contains(std::string_view key) const { return m_items.contains(foldKey(key)); }

    std::size_t count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.empty(); }
    // The keys in their recorded spellings, in iteration order.
    std::vector<std::string> keys() const
    {
        std::vector<std::string> result;
        result.reserve(m_items.size());
        for (const auto& [folded, element] : m_items)
            result.push_back(element.key);
        return result;
    }
    std::vector<Value> values() const
    {
        std::vector<Value> result;
        result.reserve(m_items.size());
        for (const auto& [folded, element] : m_items)
            result.push_back(element.value);
        return result;
    }

    // Iteration follows the hash table: neither insertion order nor sorted, stable while unchanged.
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }
    const Items& items() const { return m_items; }

    // The folded keys mapped to the stored pairs: {"docs": ("Docs", 2)}.
    std::string description() const
    {
        std::string text = "{";
        bool first = true;
        for (const auto& [folded, element] : m_items) {
            text += first ? "" : ", ";
            first = false;
            text += CollectionDescription::quoted(folded) + ": (" + CollectionDescription::quoted(element.key) +
                    ", " + CollectionDescription::of(element.value) + ")";
        }
        return text + "}";
    }

private:
    Items m_items;
};

// The foundation's rule: spellings that differ in Unicode composition are two keys.
template <typename Value>
using CaseInsensitiveDictionary = BasicCaseInsensitiveDictionary<Value, CanonicalEquivalence::distinct>;
// The locking engine's rule: canonically equivalent spellings are one key.
template <typename Value>
using CanonicalCaseInsensitiveDictionary = BasicCaseInsensitiveDictionary<Value, CanonicalEquivalence::equal>;

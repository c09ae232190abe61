// One row of the search results: the drive searched, where the query text occurs in the item's name, and
// the hit itself. Rows are one when their drives' UUIDs are equal and their paths equal under one ICU
// case fold; the hash folds the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "Common/Models/Drive.h"
#include "Components/Search/SearchResult.h"

// Where the query occurs in the name: byte offset and length in the UTF-8 name.
struct SearchMatchRange {
    static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();
    std::int64_t location = kNotFound;
    std::int64_t length = 0;
    bool found() const { return location != kNotFound; }
    friend bool operator==(const SearchMatchRange&, const SearchMatchRange&) = default;
};

// A value; immutable after construction.
class SearchResultEntry {
public:
    SearchResultEntry(SearchResult result, std::shared_ptr<Drive> drive, const std::string& queryText);
    SearchResultEntry(SearchResult result, std::shared_ptr<Drive> drive, SearchMatchRange match);

    // The first occurrence of the text in the name, compared case folded; not found for an empty text.
    static SearchMatchRange matchOf(const std::string& name, const std::string& text);

    const SearchResult& result() const { return m_result; }
    const std::shared_ptr<Drive>& drive() const { return m_drive; }
    const SearchMatchRange& match() const { return m_match; }
    const std::string& path() const { return m_result.path; }
    bool isFolder() const { return m_result.kind == SearchResult::Kind::folder; }
    std::size_t hash() const;

    // {"drive", "match": [location, length], "result"}.
    Expected<nlohmann::json> encode() const;
    static Expected<SearchResultEntry> decode(const nlohmann::json& json);

    friend bool operator==(const SearchResultEntry& left, const SearchResultEntry& right);

private:
    SearchResult m_result;
    std::shared_ptr<Drive> m_drive;
    SearchMatchRange m_match;
};

template <>
struct std::hash<SearchResultEntry> {
    std::size_t operator()(const SearchResultEntry& entry) const noexcept { return entry.hash(); }
};

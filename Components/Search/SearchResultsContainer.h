// One page of search results as decoded, and, grown by append(), every page of a search shown so far.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Components/Search/SearchResult.h"

// Owner: the results provider (main queue), shared with the completions that receive it.
struct SearchResultsContainer {
    std::vector<SearchResult> results;
    std::int64_t realOffset = 0;  // the offset of the next page
    bool hasMore = false;
    std::optional<std::int64_t> lastResultsCount;

    // {"results", "realOffset", "hasMore"} required; "lastResultsCount" optional (null: absent). Fails
    // (SearchResult::kErrorDomain) on anything else, also when one result does not decode.
    static Expected<SearchResultsContainer> decode(const nlohmann::json& json);
    // Decodes the body text of an answer.
    static Expected<SearchResultsContainer> decode(const std::string& body);
    // The page that stands for an undecodable first page: no results, no further page, count 0.
    static SearchResultsContainer emptyPage();
    nlohmann::json encode() const;
    // Adds the page's results at the end (none removed), takes its offset and hasMore, and counts it.
    void append(const SearchResultsContainer& page);
};

/*
 * Turns a page of search results from JSON into a container and back, and merges further pages
 * into a growing one. The text overload parses the body and hands the value to the object
 * overload, which checks the page's own fields before it decodes the results. Failures come back
 * as an Expected error, so a caller never receives a half-filled container.
 */
#include "Components/Search/SearchResultsContainer.h"

namespace {

Error decodingError(const std::string& message) { return Error::make(SearchResult::kErrorDomain, 1, message); }

}  // namespace

Expected<SearchResultsContainer> SearchResultsContainer::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(decodingError("the page is not an object"));
    auto results = json.find("results");
    auto offset = json.find("realOffset");
    auto hasMore = json.find("hasMore");
    // A missing key gives end(), so that test must come before the iterator is dereferenced.
    if (results == json.end() || !results->is_array())
        return makeUnexpected(decodingError("the page lacks \"results\""));
    if (offset == json.end() || !offset->is_number_integer())
        return makeUnexpected(decodingError("the page lacks \"realOffset\""));
    if (hasMore == json.end() || !hasMore->is_boolean())
        return makeUnexpected(decodingError("the page lacks \"hasMore\""));
    SearchResultsContainer container;
    // An absent or null count leaves the optional empty, while a count of the wrong type rejects
    // the page.
    if (auto count = json.find("lastResultsCount"); count != json.end() && !count->is_null()) {
        if (!count->is_number_integer())
            return makeUnexpected(decodingError("\"lastResultsCount\" is not an integer"));
        container.lastResultsCount = count->get<std::int64_t>();
    }
    container.results.reserve(results->size());
    for (const auto& item : *results) {
        auto result = SearchResult::decode(item);
        if (!result)
            return makeUnexpected(result.error());
        container.results.push_back(std::move(*result));
    }
    container.realOffset = offset->get<std::int64_t>();
    container.hasMore = hasMore->get<bool>();
    return container;
}

Expected<SearchResultsContainer> SearchResultsContainer::decode(const std::string& body)
{
    // With exceptions off, the parser reports bad text as a discarded value.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded())
        return makeUnexpected(decodingError("the page is not JSON"));
    return decode(json);
}

SearchResultsContainer SearchResultsContainer::emptyPage()
{
    SearchResultsContainer page;
    page.lastResultsCount = 0;
    return page;
}

nlohmann::json SearchResultsContainer::encode() const
{
    nlohmann::json json = nlohmann::json::object();
    json["results"] = nlohmann::json::array();
    for (const auto& result : results)
        json["results"].push_back(result.encode());
    json["realOffset"] = realOffset;
    json["hasMore"] = hasMore;
    // An unset count is left out, so decoding the output gives an unset count again.
    if (lastResultsCount)
        json["lastResultsCount"] = *lastResultsCount;
    return json;
}

void SearchResultsContainer::append(const SearchResultsContainer& page)
{
    results.insert(results.end(), page.results.begin(), page.results.end());
    realOffset = page.realOffset;
    hasMore = page.hasMore;
    // The count is taken from the page's size, not from its own lastResultsCount: 20 results plus
    // a page of 5 give 25 results and a count of 5.
    lastResultsCount = static_cast<std::int64_t>(page.results.size());
}

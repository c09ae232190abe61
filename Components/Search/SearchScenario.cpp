/*
 * Converts the search scenario between JSON and its structs. Decoding runs top down: the scenario
 * checks its own members, passes each page to the page decoder, and that passes each hit to
 * SearchResult. The first failure at any level abandons the whole decode, so a caller gets a
 * complete scenario or an error, never a partial one. Encoding walks the same levels and writes
 * both members of each object, which are the ones decoding requires.
 */
#include "Components/Search/SearchScenario.h"

namespace {

constexpr const char* kDomain = "com.orvane.uitests.searchScenario";

Error keyError(const std::string& key, const std::string& what)
{
    return Error::make(kDomain, 1, "\"" + key + "\": " + what);
}

}  // namespace

Expected<SearchScenarioPage> SearchScenarioPage::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(keyError("page", "not an object"));
    // Required even when shouldFail is true; a failing page still has to carry an array, which may
    // be empty.
    auto entries = json.find("entries");
    if (entries == json.end() || !entries->is_array())
        return makeUnexpected(keyError("entries", "missing or not an array"));
    auto shouldFail = json.find("shouldFail");
    if (shouldFail == json.end() || !shouldFail->is_boolean())
        return makeUnexpected(keyError("shouldFail", "missing or not a boolean"));
    SearchScenarioPage page;
    page.shouldFail = shouldFail->get<bool>();
    for (const auto& entry : *entries) {
        auto result = SearchResult::decode(entry);
        // Only the message of the hit's error is kept; the new error has this file's domain and
        // names "entries".
        if (!result)
            return makeUnexpected(keyError("entries", result.error().message));
        page.entries.push_back(std::move(*result));
    }
    return page;
}

nlohmann::json SearchScenarioPage::encode() const
{
    // Started as an array so that a page without hits encodes as []; a default json value would be
    // null, which decode rejects.
    nlohmann::json results = nlohmann::json::array();
    for (const auto& entry : entries)
        results.push_back(entry.encode());
    return {{"entries", std::move(results)}, {"shouldFail", shouldFail}};
}

Expected<SearchScenario> SearchScenario::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(keyError("searchScenario", "not an object"));
    auto pages = json.find("pagesPerDrive");
    if (pages == json.end() || !pages->is_object())
        return makeUnexpected(keyError("pagesPerDrive", "missing or not an object"));
    auto delay = json.find("searchDelay");
    if (delay == json.end() || !delay->is_number())
        return makeUnexpected(keyError("searchDelay", "missing or not a number"));
    SearchScenario scenario;
    scenario.searchDelay = delay->get<double>();
    // Written as a negated comparison so that NaN is refused too, since NaN >= 0 is false. Both 0
    // and 3600 are accepted.
    if (!(scenario.searchDelay >= 0) || scenario.searchDelay > 3600)
        return makeUnexpected(keyError("searchDelay", "not between 0 and 3600 seconds"));
    for (const auto& [uuid, list] : pages->items()) {
        if (!list.is_array())
            return makeUnexpected(keyError(uuid, "not an array of pages"));
        // Creates the drive's entry before any page is read, so a drive listed with [] is kept
        // with zero pages and encodes back to [].
        auto& drivePages = scenario.pagesPerDrive[uuid];
        for (const auto& item : list) {
            auto page = SearchScenarioPage::decode(item);
            // Passed on unchanged, so the error names the key within the page, not the drive's
            // UUID.
            if (!page)
                return makeUnexpected(page.error());
            drivePages.push_back(std::move(*page));
        }
    }
    return scenario;
}

nlohmann::json SearchScenario::encode() const
{
    nlohmann::json pages = nlohmann::json::object();
    for (const auto& [uuid, list] : pagesPerDrive) {
        nlohmann::json encoded = nlohmann::json::array();
        for (const auto& page : list)
            encoded.push_back(page.encode());
        pages[uuid] = std::move(encoded);
    }
    return {{"pagesPerDrive", std::move(pages)}, {"searchDelay", searchDelay}};
}

const std::shared_ptr<const SearchScenario>& SearchScenario::defaultScenario()
{
    static const std::shared_ptr<const SearchScenario> scenario = std::make_shared<const SearchScenario>();
    return scenario;
}

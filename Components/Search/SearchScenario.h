// The test harness's search answers, from the scenario document's "searchScenario": for each drive (by
// UUID) the pages a search delivers, in order, each either its hits or a failure, and one delay before
// every answer. The default: no drive has results, no delay.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/Search/SearchResult.h"
#include "Platform/Error.h"

struct SearchScenarioPage {
    std::vector<SearchResult> entries;  // in display order
    bool shouldFail = false;            // delivering the page fails instead

    // {"entries": [results], "shouldFail": bool}, both required.
    static Expected<SearchScenarioPage> decode(const nlohmann::json& json);
    nlohmann::json encode() const;
};

// Immutable value; shared as std::shared_ptr<const SearchScenario>.
struct SearchScenario {
    std::map<std::string, std::vector<SearchScenarioPage>> pagesPerDrive;
    double searchDelay = 0;  // seconds

    // {"pagesPerDrive": {uuid: [pages]}, "searchDelay": seconds}, both required; the error names the key.
    static Expected<SearchScenario> decode(const nlohmann::json& json);
    nlohmann::json encode() const;
    // No pages for any drive, no delay; one object for the process.
    static const std::shared_ptr<const SearchScenario>& defaultScenario();
};

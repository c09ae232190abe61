// The test harness's search answers, from the scenario document's "searchScenario": for each drive (by
// UUID) the pages a search delivers, in order, each either its hits or a failure, and one delay before
// every answer. An empty sub-document is the default: no drive has results, no delay.
#pragma once

#include <map>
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

struct SearchScenario {
    std::map<std::string, std::vector<SearchScenarioPage>> pagesPerDrive;
    double searchDelay = 0;  // seconds

    // {"pagesPerDrive": {uuid: [pages]}, "searchDelay": seconds}, both required; the error names the key.
    static Expected<SearchScenario> decode(const nlohmann::json& json);
    // The sub-document as the mock reads it: the default for an empty object and for one that does not
    // decode (whose reason is logged).
    static SearchScenario fromSubScenario(const nlohmann::json& json);
    nlohmann::json encode() const;
};

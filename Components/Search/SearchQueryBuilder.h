// The search the user is editing: text, location and filters. Each search takes a query from it.
#pragma once

#include <chrono>
#include <optional>

#include "Components/Search/SearchFilters.h"
#include "Components/Search/SearchLocation.h"
#include "Components/Search/SearchQuery.h"

struct SearchQueryBuilder {
    std::string text;
    std::optional<SearchLocation> location;
    SearchFilters filters = defaultSearchFilters();

    // Text, the location's drive and path, then every filter's constraint.
    SearchQuery makeQuery(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const
    {
        SearchQuery query;
        query.text = text;
        if (location) {
            query.drive = location->drive;
            query.location = location->path;
        }
        applySearchFilters(filters, query, now);
        return query;
    }
};

// The chosen filters of a search (one value per category; a missing category stands for its default),
// the defaults, the values each dropdown offers, and the rules that let one category disable another.
#pragma once

#include <map>
#include <vector>

#include "Components/Search/SearchFilter.h"

using SearchFilters = std::map<SearchFilterCategory, SearchFilterPtr>;

// Type any, uploaded any time, updated by anyone.
SearchFilterPtr defaultSearchFilter(SearchFilterCategory category);
SearchFilters defaultSearchFilters();
// The groups a category's dropdown lists, in order (type: 3 and 4 values; uploaded: 7; updated by: 2).
std::vector<std::vector<SearchFilterPtr>> availableSearchFilters(SearchFilterCategory category);
// The first other category's value that disallows `category` decides; allowed when none does.
SearchFilterCategoryStatus searchFilterStatus(const SearchFilters& filters, SearchFilterCategory category);
// The value of the category, or its default.
SearchFilterPtr searchFilterFor(const SearchFilters& filters, SearchFilterCategory category);
// Entries whose value differs from their category's default.
int activeSearchFilterCount(const SearchFilters& filters);
// Every entry whose category is now disallowed goes back to its default (missing ones stay missing).
SearchFilters resolvedSearchFilters(const SearchFilters& filters);
// Writes every filter into the query.
void applySearchFilters(const SearchFilters& filters, SearchQuery& query, std::chrono::system_clock::time_point now);

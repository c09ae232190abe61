/*
 * Supplies the default and selectable filter values and applies the rules between chosen ones. A
 * chosen set goes through searchFilterStatus, which asks the other categories' values whether they
 * disallow a category; resolvedSearchFilters uses that answer to reset entries. applySearchFilters
 * does not check the rules itself, so a caller that wants them kept must resolve the set first.
 */
#include "Components/Search/SearchFilters.h"

#include "Components/Search/TypeSearchFilter.h"
#include "Components/Search/UpdatedBySearchFilter.h"
#include "Components/Search/UploadedDateSearchFilter.h"

SearchFilterPtr defaultSearchFilter(SearchFilterCategory category)
{
    switch (category) {
    case SearchFilterCategory::type:
        return TypeSearchFilter::make(TypeSearchFilter::Value::any);
    case SearchFilterCategory::uploadDate:
        return UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::any);
    case SearchFilterCategory::updatedBy:
        return UpdatedBySearchFilter::make(UpdatedBySearchFilter::Value::anyone);
    }
    return TypeSearchFilter::make(TypeSearchFilter::Value::any);
}

SearchFilters defaultSearchFilters()
{
    SearchFilters filters;
    for (auto category : kAllSearchFilterCategories)
        filters[category] = defaultSearchFilter(category);
    return filters;
}

std::vector<std::vector<SearchFilterPtr>> availableSearchFilters(SearchFilterCategory category)
{
    using Type = TypeSearchFilter::Value;
    using Uploaded = UploadedDateSearchFilter::Value;
    switch (category) {
    case SearchFilterCategory::type:
        // The inner lists are the dropdown's groups, so moving a value between them changes the
        // grouping as well as the order.
        return {{TypeSearchFilter::make(Type::any), TypeSearchFilter::make(Type::files), TypeSearchFilter::make(Type::folders)},
                {TypeSearchFilter::make(Type::pdf), TypeSearchFilter::make(Type::document),
                 TypeSearchFilter::make(Type::spreadsheet), TypeSearchFilter::make(Type::presentation)}};
    case SearchFilterCategory::uploadDate:
        return {{UploadedDateSearchFilter::make(Uploaded::any), UploadedDateSearchFilter::make(Uploaded::day),
                 UploadedDateSearchFilter::make(Uploaded::week), UploadedDateSearchFilter::make(Uploaded::months, 1),
                 UploadedDateSearchFilter::make(Uploaded::months, 3), UploadedDateSearchFilter::make(Uploaded::months, 6),
                 UploadedDateSearchFilter::make(Uploaded::months, 12)}};
    case SearchFilterCategory::updatedBy:
        return {{UpdatedBySearchFilter::make(UpdatedBySearchFilter::Value::anyone),
                 UpdatedBySearchFilter::make(UpdatedBySearchFilter::Value::me)}};
    }
    return {};
}

SearchFilterCategoryStatus searchFilterStatus(const SearchFilters& filters, SearchFilterCategory category)
{
    for (const auto& [other, filter] : filters) {
        // A value never restricts its own category, and a null entry imposes nothing.
        if (other == category || !filter)
            continue;
        auto status = filter->status(category);
        // The map runs in enum order, so when two values disallow the category, the reason of the
        // lower-numbered one is returned.
        if (!status.isAllowed())
            return status;
    }
    return SearchFilterCategoryStatus::allowed();
}

SearchFilterPtr searchFilterFor(const SearchFilters& filters, SearchFilterCategory category)
{
    auto found = filters.find(category);
    // A null entry counts as missing here, so the result is the default in both cases.
    return found != filters.end() && found->second ? found->second : defaultSearchFilter(category);
}

int activeSearchFilterCount(const SearchFilters& filters)
{
    int count = 0;
    // Values are compared by content, since defaultSearchFilter is called anew for each entry.
    // Type pdf with uploaded any counts as 1.
    for (const auto& [category, filter] : filters)
        if (filter && !filter->isEqual(*defaultSearchFilter(category)))
            ++count;
    return count;
}

SearchFilters resolvedSearchFilters(const SearchFilters& filters)
{
    SearchFilters resolved;
    // Each entry is judged against the set passed in, not against the entries already reset. The
    // outcome therefore does not depend on map order, and two values that disallow each other both
    // return to their defaults.
    for (const auto& [category, filter] : filters)
        resolved[category] = searchFilterStatus(filters, category).isAllowed() ? filter : defaultSearchFilter(category);
    return resolved;
}

void applySearchFilters(const SearchFilters& filters, SearchQuery& query, std::chrono::system_clock::time_point now)
{
    // A missing or null entry writes nothing: the query keeps what its fields held before, so
    // start from a fresh query. One `now` serves all filters.
    for (const auto& [category, filter] : filters)
        if (filter)
            filter->apply(query, now);
}

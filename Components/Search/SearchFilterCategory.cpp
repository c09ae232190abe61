/*
 * Maps a category to its fixed analytics word and its localized label, and a raw integer back to a
 * category. The words must not follow the language, so they are literals here, while labels come
 * from SearchStrings.
 */
#include "Components/Search/SearchFilterCategory.h"

#include "Components/Search/SearchStrings.h"

std::string searchFilterCategoryWord(SearchFilterCategory category)
{
    switch (category) {
    case SearchFilterCategory::type:
        return "type";
    case SearchFilterCategory::uploadDate:
        return "time";
    case SearchFilterCategory::updatedBy:
        return "person";
    }
    return "type";
}

std::string searchFilterCategoryTitle(SearchFilterCategory category)
{
    switch (category) {
    case SearchFilterCategory::type:
        return SearchStrings::categoryType();
    case SearchFilterCategory::uploadDate:
        return SearchStrings::categoryUploaded();
    case SearchFilterCategory::updatedBy:
        return SearchStrings::categoryUpdatedBy();
    }
    return {};
}

std::optional<SearchFilterCategory> searchFilterCategoryFromRawValue(int value)
{
    // The cast below accepts any int, so the range is checked first: 2 gives updatedBy, 3 and -1
    // give none.
    if (value < 0 || value > 2)
        return std::nullopt;
    return static_cast<SearchFilterCategory>(value);
}

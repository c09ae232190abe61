// The three filter categories of a search, their fixed analytics words and their labels.
#pragma once

#include <array>
#include <optional>
#include <string>

enum class SearchFilterCategory : int { type = 0, uploadDate = 1, updatedBy = 2 };

inline constexpr std::array<SearchFilterCategory, 3> kAllSearchFilterCategories = {
    SearchFilterCategory::type, SearchFilterCategory::uploadDate, SearchFilterCategory::updatedBy};

// "type", "time", "person": accessibility identifiers and search analytics.
std::string searchFilterCategoryWord(SearchFilterCategory category);
// The localized label: "Type", "Uploaded", "Updated by".
std::string searchFilterCategoryTitle(SearchFilterCategory category);
// None for a raw value outside 0...2.
std::optional<SearchFilterCategory> searchFilterCategoryFromRawValue(int value);

// What one category's chosen value imposes on another: allowed, or disallowed with the reason shown.
struct SearchFilterCategoryStatus {
    std::optional<std::string> disallowReason;
    bool isAllowed() const { return !disallowReason.has_value(); }
    static SearchFilterCategoryStatus allowed() { return {}; }
    static SearchFilterCategoryStatus disallowed(std::string reason) { return {std::move(reason)}; }
};

// The Updated-by category: anyone, or the user of the searched drive.
#pragma once

#include "Components/Search/SearchFilter.h"

// The value is fixed at construction, so a shared filter can't change under its holders; another
// choice means making another filter.
class UpdatedBySearchFilter final : public SearchFilter {
public:
    enum class Value { anyone, me };

    static SearchFilterPtr make(Value value) { return std::make_shared<UpdatedBySearchFilter>(value); }
    // Public because std::make_shared in make() has to reach it.
    explicit UpdatedBySearchFilter(Value value) : m_value(value) {}

    Value value() const { return m_value; }
    SearchFilterCategory category() const override { return SearchFilterCategory::updatedBy; }
    std::string title() const override;
    std::string identifier() const override;
    void apply(SearchQuery& query, std::chrono::system_clock::time_point now) const override;
    // Neither value limits the other categories, unlike folders in the Type filter.
    SearchFilterCategoryStatus status(SearchFilterCategory) const override { return SearchFilterCategoryStatus::allowed(); }
    bool isEqual(const SearchFilter& other) const override;

private:
    const Value m_value;
};

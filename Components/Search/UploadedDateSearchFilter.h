// The Uploaded category: any time, the last 24 hours, the last week or the last n months, counted back
// from now in the user's calendar (local time).
#pragma once

#include <cstdint>

#include "Components/Search/SearchFilter.h"

class UploadedDateSearchFilter final : public SearchFilter {
public:
    enum class Value { any, day, week, months };

    static SearchFilterPtr make(Value value, std::int64_t months = 0)
    {
        return std::make_shared<UploadedDateSearchFilter>(value, months);
    }
    UploadedDateSearchFilter(Value value, std::int64_t months) : m_value(value), m_months(value == Value::months ? months : 0) {}

    Value value() const { return m_value; }
    std::int64_t months() const { return m_months; }
    SearchFilterCategory category() const override { return SearchFilterCategory::uploadDate; }
    std::string title() const override;
    std::string identifier() const override;
    void apply(SearchQuery& query, std::chrono::system_clock::time_point now) const override;
    SearchFilterCategoryStatus status(SearchFilterCategory) const override { return SearchFilterCategoryStatus::allowed(); }
    bool isEqual(const SearchFilter& other) const override;

private:
    const Value m_value;
    const std::int64_t m_months;
};

// The Type category: any item, files, folders, or one of four file categories. Folders make the two
// other categories meaningless ("Not applicable for folders").
#pragma once

#include "Components/Search/SearchFilter.h"

class TypeSearchFilter final : public SearchFilter {
public:
    enum class Value { any, files, folders, pdf, document, spreadsheet, presentation };

    static SearchFilterPtr make(Value value) { return std::make_shared<TypeSearchFilter>(value); }
    explicit TypeSearchFilter(Value value) : m_value(value) {}

    Value value() const { return m_value; }
    SearchFilterCategory category() const override { return SearchFilterCategory::type; }
    std::string title() const override;
    std::string identifier() const override;
    void apply(SearchQuery& query, std::chrono::system_clock::time_point now) const override;
    SearchFilterCategoryStatus status(SearchFilterCategory other) const override;
    bool isEqual(const SearchFilter& other) const override;

private:
    const Value m_value;
};

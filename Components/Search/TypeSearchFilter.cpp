/*
 * Turns the chosen item type into a translated title, a fixed identifier and a restriction on the
 * query. The query has two separate fields for this: files and folders set the type, the four
 * document kinds set the category, and no choice sets both. The choice also affects the other
 * filter categories, which folders rule out.
 */
#include "Components/Search/TypeSearchFilter.h"

#include "Components/Search/SearchStrings.h"

std::string TypeSearchFilter::title() const
{
    switch (m_value) {
    case Value::any:
        return SearchStrings::filterAny();
    case Value::files:
        return SearchStrings::filterFiles();
    case Value::folders:
        return SearchStrings::filterFolders();
    case Value::pdf:
        return SearchStrings::filterPdf();
    case Value::document:
        return SearchStrings::filterDocument();
    case Value::spreadsheet:
        return SearchStrings::filterSpreadsheet();
    case Value::presentation:
        return SearchStrings::filterPresentation();
    }
    // Not reached for the listed values. The switches have no default, so a compiler can warn when
    // a new enumerator is left out.
    return {};
}

std::string TypeSearchFilter::identifier() const
{
    switch (m_value) {
    case Value::any:
        return "any";
    case Value::files:
        return "files";
    case Value::folders:
        return "folders";
    case Value::pdf:
        return "pdf";
    case Value::document:
        return "document";
    case Value::spreadsheet:
        return "spreadsheet";
    case Value::presentation:
        return "presentation";
    }
    return {};
}

void TypeSearchFilter::apply(SearchQuery& query, std::chrono::system_clock::time_point) const
{
    // Both fields are cleared first because a query may carry an earlier choice: going from pdf to
    // files must leave type "FILE" and no category. The any case relies on this alone.
    query.type.reset();
    query.category.reset();
    switch (m_value) {
    case Value::any:
        break;
    case Value::files:
        query.type = "FILE";
        break;
    case Value::folders:
        query.type = "FOLDER";
        break;
    case Value::pdf:
        query.category = "PDF";
        break;
    case Value::document:
        query.category = "DOCUMENT";
        break;
    case Value::spreadsheet:
        query.category = "SPREADSHEET";
        break;
    case Value::presentation:
        query.category = "PRESENTATION";
        break;
    }
}

SearchFilterCategoryStatus TypeSearchFilter::status(SearchFilterCategory other) const
{
    // The Type category itself stays allowed, so the user can still switch away from folders.
    if (m_value == Value::folders && other != SearchFilterCategory::type)
        return SearchFilterCategoryStatus::disallowed(SearchStrings::notApplicableForFolders());
    return SearchFilterCategoryStatus::allowed();
}

bool TypeSearchFilter::isEqual(const SearchFilter& other) const
{
    // The cast yields null for a filter of another class, which makes the two unequal.
    auto typed = dynamic_cast<const TypeSearchFilter*>(&other);
    return typed && typed->m_value == m_value;
}

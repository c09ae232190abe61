// The filters panel of the search window: one dropdown per category (Type, Uploaded, Updated by), a
// "Clear filters" button and a "Search" button. A value that makes another category meaningless
// (Folders) puts that category back to its default and disables its dropdown with the reason as tooltip.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/Search/SearchFilters.h"

class QPushButton;
template <typename Item>
class Dropdown;

// Main queue only.
class SearchFiltersViewController : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "SearchFilters";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SearchFiltersViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(SearchFilters, QWidget*)>;

    SearchFiltersViewController(SearchFilters filters, QWidget* parent = nullptr);

    // Called with the whole dictionary after every change the user makes.
    std::function<void(const SearchFilters& filters)> onFiltersChanged;
    std::function<void()> onSearchClicked;

    const SearchFilters& filters() const { return m_filters; }
    // Chooses a value as the user would (the dropdown's index in its list, groups flattened).
    void choose(SearchFilterCategory category, int index);
    Dropdown<SearchFilterPtr>& dropdown(SearchFilterCategory category) const { return *m_dropdowns.at(category); }

private:
    void didChoose(SearchFilterCategory category, const SearchFilterPtr& filter);
    void clearFilters();
    void updateDropdowns();

    SearchFilters m_filters;
    std::map<SearchFilterCategory, Dropdown<SearchFilterPtr>*> m_dropdowns;  // children
    std::map<SearchFilterCategory, std::vector<SearchFilterPtr>> m_values;
    QPushButton* m_clearButton;
    QPushButton* m_searchButton;
    bool m_updating = false;
};

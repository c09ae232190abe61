// The search results window: "Search in" with the location, the search field, the filters button and
// its panel, and the results table in a pull-to-refresh scroll view whose bottom side pages (the paging
// indicator under the rows). When there is nothing to list, a placeholder stands in for the table: the
// hint before the first search, the table's animated skeleton while the first page loads, "No results
// found", a disconnected drive (with "Connect") or a failed search. A new page keeps the
// table's scroll position; a row click opens the hit through the mount. While results are listed the row
// under the pointer is highlighted and shows its share button; over a file cell a tooltip follows the
// pointer (the hit's drive and path over its folder line, who updated it elsewhere); the name opens the
// hit, the folder line reveals it in its folder, the share button shares it.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>

#include <QWidget>

#include "Components/Search/SearchResultEntry.h"
#include "Components/Search/SearchResultsViewModel.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"

template <typename Item>
class Dropdown;
class SearchLocationDropdownListViewController;
class SearchLocationDropdownListViewModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class RefreshableScrollView;
class SearchFiltersViewController;
class SearchScrollRefreshIndicator;
class SearchInProgressPlaceholderView;
template <typename Entry>
class GenericDataSourceModel;
class OVThumbnailsProvider;
class TooltipCenter;

// Main queue only. Owns nothing of the model's; the provider is the view model's updater too.
class SearchResultsViewController : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "Search-Window";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SearchResultsViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<SearchResultsViewModel>, std::shared_ptr<Provider<SearchResultEntry>>, QWidget*)>;
    enum class DisplayState { initialHint, searching, results, noResults, driveDisconnected, searchFailed };

    SearchResultsViewController(std::shared_ptr<SearchResultsViewModel> viewModel,
                                std::shared_ptr<Provider<SearchResultEntry>> provider, QWidget* parent = nullptr);
    ~SearchResultsViewController() override;

    // The text from the home tab's search field; searches when it is submitted.
    void updateQuery(const std::string& text);
    // In the home tab the tab's search bar is the query's field: the display's own is hidden.
    void setHostedBySearchBar(bool hosted);
    void submitQuery();
    // Search mode entered, to search in the location when one is given: before the first search since
    // search mode was last left, the query (text, filters, location) starts anew; then the location, when
    // given, is chosen as if picked from the dropdown.
    void resetSearchFilters(const std::optional<SearchLocation>& location);
    void showFilters();
    void hideFilters();
    bool filtersShown() const { return m_filters != nullptr; }
    SearchFiltersViewController* filtersPanel() const { return m_filters; }
    // Loads the next page when the updater has more and none is on its way (the scroll view's bottom side
    // and the paging indicator's "Try again" call it): a failed page leaves the bottom refreshing with the
    // indicator's failure, any other answer ends it.
    void loadNextPage();
    // The scroll view the table pages in, and the paging indicator in its bottom area.
    RefreshableScrollView& scrollView() const { return *m_scrollView; }
    SearchScrollRefreshIndicator& pagingIndicator() const { return *m_pagingIndicator; }

    DisplayState displayState() const { return m_state; }
    // The entry of a table row; none for -1 and for rows outside the list.
    std::optional<SearchResultEntry> entryAt(int row) const;
    // Opens the entry of the row (ignored outside the list).
    void openRow(int row);
    QTableView& table() const { return *m_table; }
    // The pictures of image results (the local copy, else the service's rendition); none: every row shows
    // its kind's icon.
    void setThumbnailProvider(std::shared_ptr<OVThumbnailsProvider> provider);
    const std::shared_ptr<SearchResultsViewModel>& viewModel() const { return m_viewModel; }

    // Hover: highlights the row (ignored outside the list and while no results are listed), or clears
    // the highlight and withdraws the tooltip.
    void highlightRow(int row);
    void removeHighlight();
    // The highlighted row; -1 when none.
    int highlightedRow() const;
    // Reveals the entry of the row in its folder, or shares it (ignored outside the list).
    void showRowInFolder(int row);
    void shareRow(int row);
    // The tooltips of the rows (one second after the pointer rests; tests may give a shorter delay).
    TooltipCenter& tooltipCenter() const { return *m_tooltips; }
    void setTooltipCenter(std::unique_ptr<TooltipCenter> center);
    // The location list's model, with the drive connector behind its "Connect" and the folder picker behind
    // "Pick another location..." (until then neither does anything); it lives as long as the window.
    void setLocationDropdownViewModel(std::shared_ptr<SearchLocationDropdownListViewModel> dropdownViewModel);
    // The location dropdown and its list.
    Dropdown<SearchLocation>& locationDropdown() const { return *m_location; }
    SearchLocationDropdownListViewController& locationList() const { return *m_locationList; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A hidden window keeps no highlight and no tooltip.
    void hideEvent(QHideEvent* event) override;

private:
    // The pointer moved to a point (global coordinates) over the table or one of its cells.
    void pointerMoved(QWidget& over, QPoint global);
    // The pointer came over the location's face: which drive, or which folder of it, the search looks in.
    void showLocationTooltip(QPoint global);
    void refreshRows(std::initializer_list<int> rows);
    void reloadFromFirstPage();
    void updateResultsState(const std::optional<Error>& error);
    void showPlaceholder(const std::string& text, bool showsButton, DisplayState state);
    // The skeleton of the table, made for the table area's size now, animated until another state shows.
    void showSearchInProgress();
    void stopSearchInProgress();
    void showAlert(const std::string& message);
    // Ends the bottom side's refreshing (the indicator's failure too), without loading.
    void endPaging();
    // The table as tall as its header and rows, at least the scroll view's height.
    void fitTableHeight();
    void reloadLocations();
    // Puts each result row's icon over its file cell (once per row of the model: a reset drops them).
    void showRowCells();

    // Set once in the constructor.
    const std::shared_ptr<SearchResultsViewModel> m_viewModel;
    const std::shared_ptr<GenericDataSource<SearchResultEntry>> m_dataSource;
    QLabel* m_title;
    Dropdown<SearchLocation>* m_location;  // a child
    SearchLocationDropdownListViewController* m_locationList;  // in the dropdown
    QLineEdit* m_field;
    QPushButton* m_filtersButton;
    QWidget* m_filtersContainer;
    QStackedWidget* m_stack;
    RefreshableScrollView* m_scrollView;
    QTableView* m_table;  // the scroll view's document
    GenericDataSourceModel<SearchResultEntry>* m_model;
    QLabel* m_placeholderLabel;
    QPushButton* m_placeholderButton;
    QWidget* m_progressPage;
    SearchScrollRefreshIndicator* m_pagingIndicator;  // in the scroll view's bottom area
    QLabel* m_alertLabel;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    SearchFiltersViewController* m_filters = nullptr;
    SearchInProgressPlaceholderView* m_progressView = nullptr;  // on the progress page while a search shows it
    DisplayState m_state = DisplayState::initialHint;
    bool m_pageOnItsWay = false;
    std::optional<int> m_keptScrollPosition;
    std::vector<SearchLocation> m_locations;
    std::shared_ptr<OVThumbnailsProvider> m_thumbnailProvider;
    std::unique_ptr<TooltipCenter> m_tooltips;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

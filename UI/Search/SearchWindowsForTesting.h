// The test harness's search windows for the screenshot walk, over the scenario's search answers (the
// search mock, one object as both the list's provider and the view model's updater) on a demo drive: the
// home tab's results child searching "plan" from the tab's field (through the presenter, as a user would)
// and then "welcome" typed over it, the same results in a window of their own, and a second one with the filters panel open and "Folders" chosen (the two other
// filters disabled). With "searchStates" among the harness's windows two more: one with the pointer over a
// hit's name (the row highlighted with its share button, the updated-by tooltip shown), and one scrolled
// to the bottom whose next page failed (the paging indicator's "Try again"), and one whose first page is
// still on its way (the table's skeleton). Nothing reaches the network or a mount.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Drive;
class HomeViewController;
class Scenario;
class SearchResultsViewController;
class SearchWindowPresenter;

// Main queue only. Built after the main window shows; its windows live as long as it does.
class SearchWindowsForTesting {
public:
    static constexpr const char* kFiltersWindowIdentifier = "Search-FiltersWindow";
    static constexpr const char* kHoverWindowIdentifier = "Search-HoverWindow";
    static constexpr const char* kPagingFailedWindowIdentifier = "Search-PagingFailedWindow";
    static constexpr const char* kInProgressWindowIdentifier = "Search-InProgressWindow";
    static constexpr const char* kDriveUUID = "demo-drive";

    explicit SearchWindowsForTesting(std::shared_ptr<const Scenario> scenario, bool withStates = false);

    // What makes test mode's search windows (the home tab's field, the search shortcut): each over its own
    // search mock of the scenario ("searchScenario", pages per drive UUID) and the given drives, asking
    // the given connection; opening, revealing and sharing a hit do nothing.
    struct Connection {
        std::function<bool()> hasInternetConnection;
        std::function<bool()> isSyncEnabled;
    };
    static std::function<std::unique_ptr<SearchResultsViewController>()> windowFactory(
        std::shared_ptr<const Scenario> scenario, std::function<std::vector<std::shared_ptr<Drive>>()> drives, Connection connection);
    ~SearchWindowsForTesting();

    // As a user searches again and again in a home tab in search mode: each text typed over the field's
    // selected text and Return, the next once the results of the one before are listed. The flag turns
    // true once the last text's results are listed (within half a minute a text, else never), or at once
    // when the tab is not in search mode (its drives allow no search).
    static std::shared_ptr<const bool> searchInTurn(HomeViewController& home, std::vector<std::string> texts);

    // Whether the windows show their states: the home tab's second search listed, and with "searchStates"
    // the hover window's tooltip shown and the paging-failed window offering to try its page again.
    bool ready() const;
    bool hoverTooltipShown() const;
    bool pagingFailedShown() const;

private:
    std::unique_ptr<SearchWindowPresenter> m_presenter;
    std::unique_ptr<SearchResultsViewController> m_resultsWindow;
    std::unique_ptr<SearchResultsViewController> m_filtersWindow;
    std::unique_ptr<SearchResultsViewController> m_hoverWindow;
    std::unique_ptr<SearchResultsViewController> m_pagingFailedWindow;
    std::unique_ptr<SearchResultsViewController> m_inProgressWindow;
    // Whether the home tab's searches are all listed; none without a home tab.
    std::shared_ptr<const bool> m_homeSearches;
};

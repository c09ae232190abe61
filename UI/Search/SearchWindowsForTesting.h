// The test harness's search windows for the screenshot walk: the results window opened from the home
// tab's search field (through the presenter, as a user would) over a fixed list of hits on a demo drive
// after a search for "plan", and a second one with the filters panel open and "Folders" chosen (the two
// other filters disabled). Nothing reaches the network or a mount.
#pragma once

#include <memory>

class SearchResultsViewController;
class SearchWindowPresenter;

// Main queue only. Built after the main window shows; its windows live as long as it does.
class SearchWindowsForTesting {
public:
    static constexpr const char* kFiltersWindowIdentifier = "Search-FiltersWindow";

    SearchWindowsForTesting();
    ~SearchWindowsForTesting();

private:
    std::unique_ptr<SearchWindowPresenter> m_presenter;
    std::unique_ptr<SearchResultsViewController> m_filtersWindow;
};

// What the search view model drives a search through: start, further pages, cancel, and two questions.
// The results provider implements it; the test harness's mock too.
#pragma once

#include <functional>

#include "Components/Search/SearchQuery.h"
#include "Components/Search/SearchResultsUpdateStatus.h"

// Main queue: every method, and every completion is called there, once.
class SearchResultsUpdater {
public:
    using Completion = std::function<void(const SearchResultsUpdateStatus& status)>;

    virtual ~SearchResultsUpdater() = default;
    // True when the current search's results so far say the service has more.
    virtual bool hasMore() const = 0;
    // True while the first page of the current search is being fetched.
    virtual bool searchInProgress() const = 0;
    virtual void search(const SearchQuery& query, Completion completion) = 0;
    // The next page of the current search; skipped when there is none to page or one is on its way.
    virtual void loadMore(Completion completion) = 0;
    virtual void cancel() = 0;
};

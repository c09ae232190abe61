// The test harness's search: answers every search and further page from the scenario's search
// sub-document (the pages of each drive, in order, and one delay), read again at each call. One object is
// both the results list's provider and the search view model's updater. Answers come on the injected
// queue after the scenario's delay, never inside the call; the list's loads answer at once.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Components/Search/SearchQuery.h"
#include "Components/Search/SearchResultEntry.h"
#include "Components/Search/SearchResultsContainer.h"
#include "Components/Search/SearchResultsUpdater.h"
#include "Components/UIKit/DataSource/Provider.h"

class DispatchQueue;
class Scenario;
struct SearchScenario;

// Queue: the injected one (the main queue by default), for every method and answer.
class SearchProviderMock final : public SearchResultsUpdater,
                                 public Provider<SearchResultEntry>,
                                 public std::enable_shared_from_this<SearchProviderMock> {
public:
    using Completion = SearchResultsUpdater::Completion;

    static std::shared_ptr<SearchProviderMock> create(std::shared_ptr<const Scenario> scenario,
                                                      std::shared_ptr<DispatchQueue> queue = nullptr);

    bool hasMore() const override;
    bool searchInProgress() const override { return m_searchInProgress; }
    // Succeeds with the drive's first page, or fails with fetchingFailed (no pages, or the first fails).
    void search(const SearchQuery& query, Completion completion) override;
    // The next page; a failing page fails each time it is asked for. Past the last page: fetchingFailed.
    void loadMore(Completion completion) override;
    // Drops the in-progress flag at once; an answer already on its way still comes.
    void cancel() override;
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    // Everything of the current query so far, as one section (the page asked for is not looked at).
    void load(const ResultsPage& page, Provider<SearchResultEntry>::Completion completion) override;

    int loadedPages() const { return m_loadedPages; }

private:
    SearchProviderMock(std::shared_ptr<const Scenario> scenario, std::shared_ptr<DispatchQueue> queue);
    void answerSearch(const SearchQuery& query, const SearchScenario& scenario, const Completion& completion);
    void answerLoadMore(const SearchScenario& scenario, const Completion& completion);
    void later(double seconds, std::function<void(SearchProviderMock&)> task);

    // Set once in the constructor.
    const std::shared_ptr<const Scenario> m_scenario;
    const std::shared_ptr<DispatchQueue> m_queue;
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier;
    // The queue's only.
    std::optional<SearchQuery> m_currentQuery;
    int m_loadedPages = 0;
    std::map<std::string, SearchResultsContainer> m_resultsContainerPerDrive;
    bool m_searchInProgress = false;
};

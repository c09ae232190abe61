// A results provider over a fixed list of hits, for the search window tests: a search keeps the hits
// of the query's drive whose names hold the text (case folded) and that meet the query's kind, category
// and user; pages of a set size; everything answers at once on the main queue, without the network.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Components/Search/SearchResultEntry.h"
#include "Components/Search/SearchResultsUpdater.h"
#include "Components/UIKit/DataSource/Provider.h"

// Queue: main.
class FixedSearchResultsProvider final : public SearchResultsUpdater, public Provider<SearchResultEntry> {
public:
    using Completion = SearchResultsUpdater::Completion;

    FixedSearchResultsProvider(std::vector<SearchResult> results, std::size_t pageSize = 20);

    bool hasMore() const override;
    bool searchInProgress() const override { return false; }
    void search(const SearchQuery& query, Completion completion) override;
    void loadMore(Completion completion) override;
    void cancel() override;
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    void load(const ResultsPage& page, Provider<SearchResultEntry>::Completion completion) override;

private:
    const std::vector<SearchResult> m_results;
    const std::size_t m_pageSize;
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier;
    std::optional<SearchQuery> m_query;
    std::vector<SearchResult> m_matches;
    std::vector<SearchResultEntry> m_entries;
};

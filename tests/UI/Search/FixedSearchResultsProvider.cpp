/*
 * Filters a fixed list of hits when a search starts and reveals the matches page by page as
 * entries, each call answering before it returns. search stores the query, empties both lists,
 * collects the matches and hands its completion to loadMore for the first page; load then gives
 * out the entries gathered so far. The stored query is the switch: after cancel, loadMore skips
 * and load answers with an error.
 */
#include "tests/UI/Search/FixedSearchResultsProvider.h"

#include "Common/Unicode/Unicode.h"
#include "Components/Search/SearchError.h"

// A page holds at least one hit, so a size of 0 still lets loadMore advance.
FixedSearchResultsProvider::FixedSearchResultsProvider(std::vector<SearchResult> results, std::size_t pageSize)
    : m_results(std::move(results)), m_pageSize(std::max<std::size_t>(pageSize, 1)), m_refreshNotifier(RefreshNotifier::create())
{
}

bool FixedSearchResultsProvider::hasMore() const { return m_query && m_entries.size() < m_matches.size(); }

void FixedSearchResultsProvider::search(const SearchQuery& query, Completion completion)
{
    m_query = query;
    m_matches.clear();
    m_entries.clear();
    std::string text = Unicode::caseFolded(query.text);
    for (const auto& result : m_results) {
        if (Unicode::caseFolded(result.name()).find(text) == std::string::npos)
            continue;
        if (query.type && (*query.type == "FOLDER") != (result.kind == SearchResult::Kind::folder))
            continue;
        if (query.username && (!result.owner || result.owner->firstName != *query.username))
            continue;
        m_matches.push_back(result);
    }
    loadMore([this, completion](const SearchResultsUpdateStatus& status) { completion(status); });
}

void FixedSearchResultsProvider::loadMore(Completion completion)
{
    // With no entries yet the call goes on even without matches, so a search that finds nothing
    // completes as succeeded with an empty page, not as skipped.
    if (!m_query || (!m_entries.empty() && !hasMore())) {
        completion(SearchResultsUpdateStatus::skipped());
        return;
    }
    auto page = std::make_shared<SearchResultsContainer>();
    for (std::size_t i = m_entries.size(); i < m_matches.size() && page->results.size() < m_pageSize; ++i) {
        page->results.push_back(m_matches[i]);
        m_entries.emplace_back(m_matches[i], m_query->drive, m_query->text);
    }
    // Counts the entries including this page: 25 matches in pages of 20 give 20, then 25.
    page->realOffset = static_cast<std::int64_t>(m_entries.size());
    page->hasMore = hasMore();
    m_refreshNotifier->notify();
    completion(SearchResultsUpdateStatus::succeeded(page));
}

void FixedSearchResultsProvider::cancel()
{
    m_query.reset();
    m_matches.clear();
    m_entries.clear();
}

void FixedSearchResultsProvider::load(const ResultsPage&, Provider<SearchResultEntry>::Completion completion)
{
    if (!m_query)
        completion({{}}, SearchError::make(SearchError::Code::noDriveSelected));
    else if (!m_query->drive || !m_query->drive->mountStatus)
        completion({{}}, SearchError::make(SearchError::Code::driveIsNotConnected));
    else
        completion({m_entries}, std::nullopt);
}

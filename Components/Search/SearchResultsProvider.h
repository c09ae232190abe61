// Runs the cloud searches of the main window: at most one current search, on the drive of its query.
// It sends the first page's request, keeps the search's state, fetches further pages when asked, merges
// them and makes the result rows once per page. The view model drives it as a SearchResultsUpdater; the
// results table reads its rows as a Provider after every notify of its refresh notifier. Answers are
// decoded on the backend's queue, never on the main queue, and then handled there.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Components/Search/SearchResultEntry.h"
#include "Components/Search/SearchResultsUpdater.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"

// Owner: the home dependencies (shared with the results table). Queue: main, for every method and both
// interfaces; the backend's callbacks hop there before touching state, so there is no lock.
class SearchResultsProvider final : public SearchResultsUpdater,
                                    public Provider<SearchResultEntry>,
                                    public std::enable_shared_from_this<SearchResultsProvider> {
public:
    using Completion = SearchResultsUpdater::Completion;

    static std::shared_ptr<SearchResultsProvider> create(std::shared_ptr<OVBackendProvider> backendProvider);

    // SearchResultsUpdater.
    bool hasMore() const override;
    bool searchInProgress() const override;
    // An equal query already running: skipped at once. Another running query is cancelled (its
    // completion later gets skipped). An unmounted drive: notify, skipped, and the search stays
    // prepared. Otherwise the first page is requested.
    void search(const SearchQuery& query, Completion completion) override;
    // Skipped without a finished first page, past the last page, and while a further page is on its way
    // (no doubled rows).
    // A further page that fails or does not decode is failed; the rows stay as they were.
    void loadMore(Completion completion) override;
    // Abandons the current search; its pending first page completes with skipped.
    void cancel() override;

    // Provider: at once, on the calling thread, one section. No search: noDriveSelected; the drive not
    // mounted: driveIsNotConnected; a failed first page: fetchingFailed with its error; in progress or
    // prepared: alreadyInProgress; otherwise every row of the search.
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    void load(const ResultsPage& page, Provider<SearchResultEntry>::Completion completion) override;

    // The rows of the current search (empty unless its first page arrived).
    std::size_t rowCount() const;

private:
    enum class State { prepared, inProgress, failed, succeeded };
    struct Rows {
        std::vector<SearchResultEntry> entries;
        std::shared_ptr<SearchResultsContainer> container;
        SearchQuery query;
    };
    struct CurrentSearch {
        SearchQuery query;
        State state = State::prepared;
        URLSessionTaskPtr task;          // inProgress: the first page's request
        std::optional<Error> error;      // failed
        std::shared_ptr<Rows> rows;      // succeeded
        bool loadingMore = false;        // a further page is on its way
        std::uint64_t generation = 0;    // which search: an answer of an earlier, equal search is not this one's
    };
    enum class PageOutcome { decoded, undecodable, failed, cancelled };
    struct PageAnswer {
        PageOutcome outcome = PageOutcome::failed;
        SearchResultsContainer page;
        std::optional<Error> error;
    };
    using PageHandler = std::function<void(PageAnswer answer)>;

    explicit SearchResultsProvider(std::shared_ptr<OVBackendProvider> backendProvider);
    URLSessionTaskPtr sendPageRequest(const SearchQuery& query, std::int64_t offset, PageHandler handler);
    void handleFirstPage(std::uint64_t generation, PageAnswer answer, const Completion& completion);
    void handleNextPage(const SearchQuery& query, const std::shared_ptr<Rows>& rows, PageAnswer answer,
                        const Completion& completion);
    static std::vector<SearchResultEntry> makeRows(const SearchResultsContainer& page, const SearchQuery& query);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier;
    // Main queue only.
    std::optional<CurrentSearch> m_current;
    std::uint64_t m_nextGeneration = 1;
};

/*
 * Holds one current search and moves it from prepared through inProgress to succeeded or failed as
 * answers arrive. search() and loadMore() both go through sendPageRequest(), which decodes the
 * answer and posts it to the main queue, where handleFirstPage() or handleNextPage() first checks
 * that it still belongs to the current search. A first page is recognised by its generation
 * number, a further page by its query and the identity of the rows it was requested for. State is
 * changed before the refresh notifier runs, because a listener may call load() and must read the
 * new state.
 */
#include "Components/Search/SearchResultsProvider.h"

#include "Common/Logger/DKLogger.h"
#include "Components/Search/SearchError.h"
#include "Components/Search/SearchRequest.h"
#include "Modules/Networking/URLLoading/URLError.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr int kCancelledCode = -999;  // the URL-loading system's code of a cancelled request

}  // namespace

// The constructor is private, so std::make_shared cannot reach it. Shared ownership is required
// because the request callbacks use weak_from_this().
std::shared_ptr<SearchResultsProvider> SearchResultsProvider::create(std::shared_ptr<OVBackendProvider> backendProvider)
{
    return std::shared_ptr<SearchResultsProvider>(new SearchResultsProvider(std::move(backendProvider)));
}

SearchResultsProvider::SearchResultsProvider(std::shared_ptr<OVBackendProvider> backendProvider)
    : m_backendProvider(std::move(backendProvider)), m_refreshNotifier(RefreshNotifier::create())
{
}

bool SearchResultsProvider::hasMore() const
{
    // The state is tested before rows is read, since rows is null until the first page has
    // arrived.
    return m_current && m_current->state == State::succeeded && m_current->rows->container->hasMore;
}

bool SearchResultsProvider::searchInProgress() const { return m_current && m_current->state == State::inProgress; }

std::size_t SearchResultsProvider::rowCount() const
{
    return m_current && m_current->state == State::succeeded ? m_current->rows->entries.size() : 0;
}

void SearchResultsProvider::search(const SearchQuery& query, Completion completion)
{
    // Only a running search swallows an equal query; once it has succeeded, failed or been
    // cancelled, the same query is sent again.
    if (m_current && m_current->state == State::inProgress) {
        if (m_current->query == query) {
            completion(SearchResultsUpdateStatus::skipped());
            return;
        }
        if (m_current->task)
            m_current->task->cancel();
    }
    m_current = CurrentSearch{};  // not emplace(): clang reads the nested type as not default-constructible
    m_current->query = query;
    // The number tells apart two searches with equal queries. If search 1 is cancelled and the
    // same query starts again as search 2, the late answer of 1 finds generation 2 and is skipped.
    std::uint64_t generation = m_nextGeneration++;
    m_current->generation = generation;
    if (!query.drive || !query.drive->mountStatus) {
        // The previous search's rows are already gone, so listeners must reload; load() then
        // reports driveIsNotConnected.
        m_refreshNotifier->notify();
        completion(SearchResultsUpdateStatus::skipped());
        return;
    }
    std::weak_ptr<SearchResultsProvider> weakSelf = weak_from_this();
    // The callback holds the provider weakly, so a pending request does not keep it alive, yet the
    // completion is still called when the provider is gone.
    auto task = sendPageRequest(query, 0, [weakSelf, generation, completion](PageAnswer answer) {
        auto self = weakSelf.lock();
        if (!self) {
            completion(SearchResultsUpdateStatus::skipped());
            return;
        }
        self->handleFirstPage(generation, std::move(answer), completion);
    });
    // The request may already have failed and been answered on the main queue's next turn; the state
    // is set now, before that answer is handled.
    if (m_current && m_current->generation == generation) {
        m_current->state = State::inProgress;
        m_current->task = std::move(task);
    }
    m_refreshNotifier->notify();
}

void SearchResultsProvider::loadMore(Completion completion)
{
    // Past the last page nothing is fetched: asking again from offset 0 would add the first page twice.
    if (!m_current || m_current->state != State::succeeded || m_current->loadingMore || !m_current->rows->container->hasMore) {
        completion(SearchResultsUpdateStatus::skipped());
        return;
    }
    // This pointer is both the place where the new rows go and the mark of this search, because
    // each first page makes a new Rows object.
    auto rows = m_current->rows;
    std::int64_t offset = rows->container->realOffset;
    m_current->loadingMore = true;
    std::weak_ptr<SearchResultsProvider> weakSelf = weak_from_this();
    SearchQuery query = m_current->query;
    // The returned task is not kept, so cancel() does not stop this request; its answer is dropped
    // in handleNextPage().
    sendPageRequest(query, offset, [weakSelf, query, rows, completion](PageAnswer answer) {
        auto self = weakSelf.lock();
        if (!self) {
            completion(SearchResultsUpdateStatus::skipped());
            return;
        }
        self->handleNextPage(query, rows, std::move(answer), completion);
    });
}

void SearchResultsProvider::cancel()
{
    if (!m_current)
        return;
    // The completion is not called here. The request's answer later finds no current search in
    // handleFirstPage() and is completed as skipped there.
    if (m_current->state == State::inProgress && m_current->task)
        m_current->task->cancel();
    m_current.reset();
}

void SearchResultsProvider::load(const ResultsPage&, Provider<SearchResultEntry>::Completion completion)
{
    if (!m_current) {
        completion({{}}, SearchError::make(SearchError::Code::noDriveSelected));
        return;
    }
    // This is asked before the state, so rows already fetched are withheld while the drive is not
    // mounted.
    if (!m_current->query.drive || !m_current->query.drive->mountStatus) {
        completion({{}}, SearchError::make(SearchError::Code::driveIsNotConnected));
        return;
    }
    switch (m_current->state) {
    case State::failed:
        completion({{}}, SearchError::make(SearchError::Code::fetchingFailed, m_current->error));
        return;
    case State::succeeded:
        completion({m_current->rows->entries}, std::nullopt);
        return;
    case State::inProgress:
    // A search whose request was cancelled is back in this state and is reported like a running
    // one.
    case State::prepared:
        completion({{}}, SearchError::make(SearchError::Code::alreadyInProgress));
        return;
    }
}

// Requires a query with a drive. The handler is not called from inside this method but from a
// block posted to the main queue, so callers can finish setting their state first. Returns null
// when the drive has no backend.
URLSessionTaskPtr SearchResultsProvider::sendPageRequest(const SearchQuery& query, std::int64_t offset, PageHandler handler)
{
    auto backend = m_backendProvider->backendForDrive(*query.drive);
    auto request = std::make_shared<SearchRequest>(query, offset, false);
    if (!backend) {
        DispatchQueue::main()->async([handler] {
            handler({PageOutcome::failed, {}, Error::make(SearchError::kDomain, -1, "no backend for the drive")});
        });
        return nullptr;
    }
    // Decoding runs here, on the backend's queue; only the decoded page travels to the main queue.
    return backend->metadata(
        request,
        [handler](Bytes data, ResponsePtr) {
            PageAnswer answer;
            if (auto page = SearchResultsContainer::decode(data)) {
                answer.outcome = PageOutcome::decoded;
                answer.page = std::move(*page);
            } else {
                answer.outcome = PageOutcome::undecodable;
                answer.error = page.error();
            }
            // The lambda is mutable so that the captured answer can be moved into the handler;
            // otherwise the whole page would be copied.
            DispatchQueue::main()->async([handler, answer = std::move(answer)]() mutable { handler(std::move(answer)); });
        },
        [handler](BackendError error, ResponsePtr) {
            PageAnswer answer;
            answer.outcome = error.code() == kCancelledCode ? PageOutcome::cancelled : PageOutcome::failed;
            answer.error = error.toError();
            DispatchQueue::main()->async([handler, answer = std::move(answer)]() mutable { handler(std::move(answer)); });
        });
}

// Applies the first page's answer to the search that asked for it, and skips it when that search
// was dropped, replaced or is no longer waiting. Once the notifier has run, m_current is not read
// again, because a listener or the completion may start or cancel a search.
void SearchResultsProvider::handleFirstPage(std::uint64_t generation, PageAnswer answer, const Completion& completion)
{
    if (!m_current || m_current->generation != generation || m_current->state != State::inProgress) {
        completion(SearchResultsUpdateStatus::skipped());
        return;
    }
    switch (answer.outcome) {
    case PageOutcome::failed:
        m_current->state = State::failed;
        m_current->task.reset();
        m_current->error = answer.error;
        m_refreshNotifier->notify();
        completion(SearchResultsUpdateStatus::failed(*answer.error));
        return;
    // Cancellations made by search() and cancel() are already skipped above, so this is a request
    // of the still current search that was cancelled by other means.
    case PageOutcome::cancelled:
        // Back to prepared, so that the same query can run again.
        m_current->state = State::prepared;
        m_current->task.reset();
        m_refreshNotifier->notify();
        completion(SearchResultsUpdateStatus::cancelled());
        return;
    // A first page that cannot be read is logged and then treated as a successful empty search.
    // Its hasMore is false, so loadMore() asks for nothing further.
    case PageOutcome::undecodable:
        DKLogError("Unable to parse results", (nlohmann::json{{"error", answer.error ? answer.error->message : std::string()}}));
        answer.page = SearchResultsContainer::emptyPage();
        [[fallthrough]];
    case PageOutcome::decoded: {
        auto rows = std::make_shared<Rows>();
        rows->container = std::make_shared<SearchResultsContainer>(std::move(answer.page));
        rows->entries = makeRows(*rows->container, m_current->query);
        rows->query = m_current->query;
        m_current->state = State::succeeded;
        m_current->task.reset();
        m_current->rows = rows;
        m_refreshNotifier->notify();
        // The completion gets the same container that later pages are appended to, so whoever
        // keeps it sees it grow.
        completion(SearchResultsUpdateStatus::succeeded(rows->container));
        return;
    }
    }
}

// Adds a further page to the rows it was requested for, or drops it. A mismatch leaves loadingMore
// alone, because that flag then belongs to another search.
void SearchResultsProvider::handleNextPage(const SearchQuery& query, const std::shared_ptr<Rows>& rows, PageAnswer answer,
                                           const Completion& completion)
{
    if (!m_current || !(m_current->query == query) || m_current->rows != rows) {
        completion(SearchResultsUpdateStatus::skipped());
        return;
    }
    // Cleared for every outcome. After a failure realOffset is unchanged, so the next loadMore()
    // asks for the same page again.
    m_current->loadingMore = false;
    switch (answer.outcome) {
    case PageOutcome::decoded: {
        auto page = std::make_shared<SearchResultsContainer>(std::move(answer.page));
        // Rows are made for the new page only and added in step with the container, so entries and
        // container->results keep matching index by index.
        auto entries = makeRows(*page, query);
        rows->container->append(*page);
        rows->entries.insert(rows->entries.end(), std::make_move_iterator(entries.begin()),
                             std::make_move_iterator(entries.end()));
        m_refreshNotifier->notify();
        completion(SearchResultsUpdateStatus::succeeded(page));
        return;
    }
    case PageOutcome::undecodable:
        // A further page that does not decode is a failed page, never the end of the results.
        DKLogError("Unable to parse results", (nlohmann::json{{"error", answer.error ? answer.error->message : std::string()}}));
        // sendPageRequest() sets an error for every outcome except decoded, and the dereferences
        // here rely on that.
        completion(SearchResultsUpdateStatus::failed(*answer.error));
        return;
    case PageOutcome::failed:
        completion(SearchResultsUpdateStatus::failed(*answer.error));
        return;
    case PageOutcome::cancelled:
        completion(SearchResultsUpdateStatus::cancelled());
        return;
    }
}

// Makes one row per result, in the same order, and gives each the query's drive and text.
std::vector<SearchResultEntry> SearchResultsProvider::makeRows(const SearchResultsContainer& page, const SearchQuery& query)
{
    std::vector<SearchResultEntry> entries;
    entries.reserve(page.results.size());
    for (const auto& result : page.results)
        entries.emplace_back(result, query.drive, query.text);
    return entries;
}

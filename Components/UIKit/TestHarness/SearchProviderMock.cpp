/*
 * Plays the search backend from the scenario's pages, kept per drive UUID. search marks a search
 * as running and, after the scenario's delay, answerSearch stores the first page; loadMore adds
 * one further page per call, also delayed. load does no searching: it answers at once from what
 * those two have stored for the current query's drive. State is updated before the notifier fires,
 * so an observer that reads back during the notification sees the new state.
 */
#include "Components/UIKit/TestHarness/SearchProviderMock.h"

#include <chrono>

#include "Components/Search/SearchError.h"
#include "Components/Search/SearchScenario.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// The caller passes hasMore because a page does not know its place in the list.
SearchResultsContainer pageContainer(const SearchScenarioPage& page, bool hasMore)
{
    SearchResultsContainer container;
    container.results = page.entries;
    container.realOffset = 0;
    container.hasMore = hasMore;
    container.lastResultsCount = static_cast<std::int64_t>(page.entries.size());
    return container;
}

SearchResultsUpdateStatus failure(SearchError::Code code)
{
    return SearchResultsUpdateStatus::failed(SearchError::make(code));
}

// Gives a query without a drive a key too, so callers need no null check before a map lookup.
std::string driveUUIDOf(const SearchQuery& query)
{
    return query.drive ? query.drive->driveUUID : std::string();
}

}  // namespace

// The mock has to be owned by a shared_ptr: later() takes a weak reference to it, and for an
// unowned object that reference would never lock, so no answer would arrive.
std::shared_ptr<SearchProviderMock> SearchProviderMock::create(std::shared_ptr<const Scenario> scenario,
                                                               std::shared_ptr<DispatchQueue> queue)
{
    return std::shared_ptr<SearchProviderMock>(new SearchProviderMock(std::move(scenario), std::move(queue)));
}

SearchProviderMock::SearchProviderMock(std::shared_ptr<const Scenario> scenario, std::shared_ptr<DispatchQueue> queue)
    : m_scenario(scenario ? std::move(scenario) : Scenario::defaultScenario()),
      m_queue(queue ? std::move(queue) : DispatchQueue::main()),
      m_refreshNotifier(RefreshNotifier::create())
{
}

// The queued task does not keep the mock alive. If the mock is gone when the delay ends, the task
// is dropped and its completion is never called.
void SearchProviderMock::later(double seconds, std::function<void(SearchProviderMock&)> task)
{
    std::weak_ptr<SearchProviderMock> weakSelf = weak_from_this();
    auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    m_queue->after(delay, [weakSelf, task = std::move(task)] {
        if (auto self = weakSelf.lock())
            task(*self);
    });
}

// Concerns the current query's drive; false before the first search and while nothing is stored
// for that drive.
bool SearchProviderMock::hasMore() const
{
    if (!m_currentQuery)
        return false;
    auto found = m_resultsContainerPerDrive.find(driveUUIDOf(*m_currentQuery));
    return found != m_resultsContainerPerDrive.end() && found->second.hasMore;
}

void SearchProviderMock::search(const SearchQuery& query, Completion completion)
{
    m_searchInProgress = true;
    m_currentQuery = query;
    // Notifies before the delay so that observers can show the search as running.
    m_refreshNotifier->notify();
    auto scenario = m_scenario->searchScenario();
    later(scenario->searchDelay, [query, scenario, completion = std::move(completion)](SearchProviderMock& self) {
        self.answerSearch(query, *scenario, completion);
    });
}

void SearchProviderMock::answerSearch(const SearchQuery& query, const SearchScenario& scenario, const Completion& completion)
{
    // The answer belongs to its own query, whatever the current one is by now.
    m_loadedPages = 0;
    m_searchInProgress = false;
    auto uuid = driveUUIDOf(query);
    // Earlier results go first, so a failed search leaves nothing stored and load then reports
    // fetchingFailed instead of old entries.
    m_resultsContainerPerDrive.erase(uuid);
    auto pages = scenario.pagesPerDrive.find(uuid);
    // A drive without pages, an empty page list and a first page marked shouldFail all end in the
    // same failure below.
    if (pages != scenario.pagesPerDrive.end() && !pages->second.empty() && !pages->second.front().shouldFail) {
        auto container = pageContainer(pages->second.front(), pages->second.size() >= 2);
        // Stores a copy, since the container itself is moved into the completion's result.
        m_resultsContainerPerDrive[uuid] = container;
        m_loadedPages = 1;
        m_refreshNotifier->notify();
        if (completion)
            completion(SearchResultsUpdateStatus::succeeded(std::make_shared<SearchResultsContainer>(std::move(container))));
        return;
    }
    m_refreshNotifier->notify();
    if (completion)
        completion(failure(SearchError::Code::fetchingFailed));
}

// The checks run when the delay ends, so they see the query and the progress flag of that moment,
// not those of the call.
void SearchProviderMock::loadMore(Completion completion)
{
    auto scenario = m_scenario->searchScenario();
    later(scenario->searchDelay, [scenario, completion = std::move(completion)](SearchProviderMock& self) {
        self.answerLoadMore(*scenario, completion);
    });
}

void SearchProviderMock::answerLoadMore(const SearchScenario& scenario, const Completion& completion)
{
    auto complete = [&completion](SearchResultsUpdateStatus status) {
        if (completion)
            completion(status);
    };
    if (!m_currentQuery)
        return complete(failure(SearchError::Code::noDriveSelected));
    if (m_searchInProgress)
        return complete(failure(SearchError::Code::alreadyInProgress));
    auto uuid = driveUUIDOf(*m_currentQuery);
    auto stored = m_resultsContainerPerDrive.find(uuid);
    auto pages = scenario.pagesPerDrive.find(uuid);
    if (stored == m_resultsContainerPerDrive.end() || pages == scenario.pagesPerDrive.end())
        return complete(failure(SearchError::Code::fetchingFailed));
    // Past the last page there is nothing to deliver: a failure like the others, never an empty success.
    if (m_loadedPages < 0 || static_cast<std::size_t>(m_loadedPages) >= pages->second.size())
        return complete(failure(SearchError::Code::fetchingFailed));
    // The count of loaded pages is also the index of the next one. With three pages, search leaves
    // it at 1; loadMore delivers index 1 with hasMore true, then index 2 with hasMore false, and
    // the next call fails.
    const auto& page = pages->second[static_cast<std::size_t>(m_loadedPages)];
    // Returns before the count moves, so another loadMore meets the same page again.
    if (page.shouldFail)
        return complete(failure(SearchError::Code::fetchingFailed));
    ++m_loadedPages;
    auto container = pageContainer(page, static_cast<std::size_t>(m_loadedPages) < pages->second.size());
    // The stored container grows by this page, while the completion receives the page alone.
    stored->second.append(container);
    m_refreshNotifier->notify();
    complete(SearchResultsUpdateStatus::succeeded(std::make_shared<SearchResultsContainer>(std::move(container))));
}

void SearchProviderMock::cancel()
{
    m_searchInProgress = false;
    m_refreshNotifier->notify();
}

// The requested page is ignored and all entries stored so far are returned. The order of the
// checks picks the error: an unmounted drive is reported even while a search is running. The
// completion is called without a check, so it must not be empty.
void SearchProviderMock::load(const ResultsPage&, Provider<SearchResultEntry>::Completion completion)
{
    if (!m_currentQuery)
        return completion({{}}, SearchError::make(SearchError::Code::noDriveSelected));
    if (!m_currentQuery->drive || !m_currentQuery->drive->mountStatus)
        return completion({{}}, SearchError::make(SearchError::Code::driveIsNotConnected));
    if (m_searchInProgress)
        return completion({{}}, SearchError::make(SearchError::Code::alreadyInProgress));
    auto stored = m_resultsContainerPerDrive.find(driveUUIDOf(*m_currentQuery));
    if (stored == m_resultsContainerPerDrive.end())
        return completion({{}}, SearchError::make(SearchError::Code::fetchingFailed));
    std::vector<SearchResultEntry> entries;
    entries.reserve(stored->second.results.size());
    // Each result is paired with the current query's drive and text.
    for (const auto& result : stored->second.results)
        entries.emplace_back(result, m_currentQuery->drive, m_currentQuery->text);
    completion({std::move(entries)}, std::nullopt);
}

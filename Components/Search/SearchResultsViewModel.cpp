/*
 * Connects the search window to the results updater and the file interactor. A query is built in
 * place, checked for length and passed to the updater, whose completions drive the status callback
 * and the long-wait timer. Actions on a hit check that the item or its folder exists before they
 * go on, and report problems through the alert handler. Asynchronous callbacks hold the model
 * weakly, so closing the search does not depend on pending work.
 */
#include "Components/Search/SearchResultsViewModel.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Components/Search/SearchStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchWorkItem.h"

std::shared_ptr<SearchResultsViewModel> SearchResultsViewModel::create(Dependencies dependencies, int minimalQueryLength)
{
    return std::shared_ptr<SearchResultsViewModel>(new SearchResultsViewModel(std::move(dependencies), minimalQueryLength));
}

// The parameter has been moved from by the time the alert handler is set, so the handler is copied
// from m_dependencies, which is declared, and therefore initialised, earlier.
SearchResultsViewModel::SearchResultsViewModel(Dependencies dependencies, int minimalQueryLength)
    : m_dependencies(std::move(dependencies)), m_minimalQueryLength(minimalQueryLength),
      m_alertHandler(m_dependencies.showAlert)
{
}

SearchQueryBuilder& SearchResultsViewModel::queryBuilder()
{
    if (!m_queryBuilder)
        resetQuery();
    return *m_queryBuilder;
}

// Starts over with a fresh builder, which also drops the text and filters typed so far. If no
// drive qualifies, the builder keeps its default location.
void SearchResultsViewModel::resetQuery()
{
    SearchQueryBuilder builder;
    if (m_dependencies.drives) {
        for (const auto& drive : m_dependencies.drives()) {
            if (drive && drive->mountStatus && drive->status() != DriveStatus::hybridOffline) {
                builder.location = SearchLocation::withinDrive(drive);
                break;
            }
        }
    }
    m_queryBuilder = std::move(builder);
}

bool SearchResultsViewModel::isQueryLongEnough()
{
    // The length is counted in graphemes, not bytes. With a minimum of 3, "ab" gets the warning
    // and "abc" passes.
    if (static_cast<int>(Unicode::graphemeCount(queryBuilder().text)) >= m_minimalQueryLength)
        return true;
    alert(SearchStrings::tooFewCharacters(), AlertKind::warning);
    return false;
}

void SearchResultsViewModel::performSearch()
{
    if (!isQueryLongEnough())
        return;
    auto& updater = m_dependencies.updater;
    // The true must go out before search() is called, because the completion can run inside that
    // call. For an unmounted drive, listeners get true and then at once false.
    if (!updater->searchInProgress() && onSearchStatusChange)
        onSearchStatusChange(true);
    m_isFirstSearchInSession = false;
    std::weak_ptr<SearchResultsViewModel> weakSelf = weak_from_this();
    updater->search(queryBuilder().makeQuery(), [weakSelf](const SearchResultsUpdateStatus&) {
        auto self = weakSelf.lock();
        // A replaced search also completes, but the new one is still in progress then, so no false
        // is sent until that one ends.
        if (self && !self->m_dependencies.updater->searchInProgress() && self->onSearchStatusChange)
            self->onSearchStatusChange(false);
    });
}

void SearchResultsViewModel::changeLocation(const SearchLocation& location)
{
    queryBuilder().location = location;
    // The length is tested here directly because isQueryLongEnough() would show the warning.
    if (static_cast<int>(Unicode::graphemeCount(queryBuilder().text)) >= m_minimalQueryLength)
        performSearch();
}

void SearchResultsViewModel::loadNextPage(SearchResultsUpdater::Completion completion)
{
    // Each way out of this method has to cancel the timer again, or the long-wait alert would
    // appear after the answer.
    startLongResponseTimer();
    if (m_dependencies.isSyncEnabled && !m_dependencies.isSyncEnabled()) {
        alert(SearchStrings::syncDisabled(), AlertKind::warning);
        cancelLongResponseTimer();
        completion(SearchResultsUpdateStatus::failed(Error::make("SearchError", 4, "sync is disabled")));
        return;
    }
    std::weak_ptr<SearchResultsViewModel> weakSelf = weak_from_this();
    // The completion is called even when the model is gone; only the timer needs the model.
    m_dependencies.updater->loadMore([weakSelf, completion](const SearchResultsUpdateStatus& status) {
        if (auto self = weakSelf.lock())
            self->cancelLongResponseTimer();
        completion(status);
    });
}

void SearchResultsViewModel::startLongResponseTimer()
{
    // A timer that is already set is kept, so repeated calls do not extend the wait. The item also
    // stays set after it fires, so the alert is shown once until cancelLongResponseTimer() runs.
    if (m_longResponseWorkItem)
        return;
    std::weak_ptr<SearchResultsViewModel> weakSelf = weak_from_this();
    m_longResponseWorkItem = DispatchWorkItem::create([weakSelf] {
        if (auto self = weakSelf.lock())
            self->alert(SearchStrings::longResponseTime(), AlertKind::info);
    });
    DispatchQueue::main()->after(kLongResponseTime, m_longResponseWorkItem);
}

void SearchResultsViewModel::cancelLongResponseTimer()
{
    if (m_longResponseWorkItem)
        m_longResponseWorkItem->cancel();
    // Without the reset, the next startLongResponseTimer() would take the cancelled item for a
    // running timer and return.
    m_longResponseWorkItem.reset();
}

// The query builder is kept, so its text and location are still there when search is opened again.
void SearchResultsViewModel::cancelSearch()
{
    m_dependencies.updater->cancel();
    m_isFirstSearchInSession = true;
    cancelLongResponseTimer();
}

// Unlike resetQuery(), this also lists drives that are unmounted or offline.
std::vector<SearchLocation> SearchResultsViewModel::locations() const
{
    std::vector<SearchLocation> locations;
    if (m_dependencies.drives)
        for (const auto& drive : m_dependencies.drives())
            if (drive)
                locations.push_back(SearchLocation::withinDrive(drive));
    return locations;
}

void SearchResultsViewModel::alert(const std::string& message, AlertKind kind) const
{
    if (m_alertHandler)
        m_alertHandler(message, kind);
}

bool SearchResultsViewModel::online() const
{
    // Without a connection callback the model counts as online.
    return !m_dependencies.hasInternetConnection || m_dependencies.hasInternetConnection();
}

// Runs in the order existence, connection, action, and stops with an alert at the first that
// fails. The model is locked anew in each callback, since it may have gone away in between.
void SearchResultsViewModel::actOnExistingItem(const std::shared_ptr<Drive>& drive, const std::string& checkedPath,
                                               const std::string& missingText, ItemAction action)
{
    std::weak_ptr<SearchResultsViewModel> weakSelf = weak_from_this();
    m_dependencies.interactor->fileExists(checkedPath, *drive, [weakSelf, missingText, action = std::move(action)](bool exists) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!exists) {
            self->alert(missingText, AlertKind::error);
            return;
        }
        if (!self->online()) {
            self->alert(GenericStrings::noConnection(), AlertKind::error);
            return;
        }
        // The same text serves a missing item and a failed action, so the user cannot tell the two
        // apart.
        action(*self->m_dependencies.interactor, [weakSelf, missingText](bool done) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!done)
                self->alert(missingText, AlertKind::error);
            else if (self->m_dependencies.finish)
                self->m_dependencies.finish();
        });
    });
}

void SearchResultsViewModel::openResult(const SearchResultEntry& entry, int)
{
    auto drive = entry.drive();
    std::string path = entry.path();
    actOnExistingItem(drive, path, GenericStrings::noSuchFile(),
                      [drive, path](SearchFileSystemInteractor& interactor, std::function<void(bool)> done) {
                          interactor.openFile(path, *drive, std::move(done));
                      });
}

void SearchResultsViewModel::showResultInFolder(const SearchResultEntry& entry, int)
{
    auto drive = entry.drive();
    std::string path = entry.path();
    std::string parent = CloudPath::parent(path);
    // The parent is what must exist here, while the interactor still receives the item's own path.
    // A vanished item in an existing folder therefore passes this check.
    actOnExistingItem(drive, parent, GenericStrings::noSuchFolder(),
                      [drive, path](SearchFileSystemInteractor& interactor, std::function<void(bool)> done) {
                          interactor.showInFolder(path, *drive, std::move(done));
                      });
}

// Differs from the other two actions: the connection is checked first, and the last step yields an
// address instead of a success flag.
void SearchResultsViewModel::shareResult(const SearchResultEntry& entry, int)
{
    if (!online()) {
        alert(GenericStrings::noConnection(), AlertKind::error);
        return;
    }
    std::weak_ptr<SearchResultsViewModel> weakSelf = weak_from_this();
    // The values are copied out of the entry because the callbacks may run after the reference has
    // ended.
    auto drive = entry.drive();
    std::string path = entry.path();
    bool isFolder = entry.isFolder();
    m_dependencies.interactor->fileExists(path, *drive, [weakSelf, drive, path, isFolder](bool exists) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!exists) {
            self->alert(GenericStrings::noSuchFile(), AlertKind::error);
            return;
        }
        // Without a usable address the action ends here, with neither an alert nor finish(). The
        // prefix test is case-sensitive.
        self->m_dependencies.interactor->share({path}, isFolder, *drive, [weakSelf](std::optional<std::string> address) {
            auto self = weakSelf.lock();
            // The share page's address comes from outside: only an https address is opened.
            if (!self || !address || !address->starts_with("https://"))
                return;
            if (self->m_dependencies.openAddress)
                self->m_dependencies.openAddress(*address);
            if (self->m_dependencies.finish)
                self->m_dependencies.finish();
        });
    });
}

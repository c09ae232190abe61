// The model behind search in the main window: the query being built, the minimum length check, searches
// and further pages through the results updater, the long-wait alert, the locations to choose from, and
// the three actions on a hit (open, show in its folder, share). Existence checks and opening run through
// the interactor, off the main queue.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/Search/SearchFileSystemInteractor.h"
#include "Components/Search/SearchQueryBuilder.h"
#include "Components/Search/SearchResultEntry.h"
#include "Components/Search/SearchResultsUpdater.h"
#include "Components/UIKit/DataSource/IndexPath.h"

class DispatchWorkItem;

// Queue: main, for every method and callback.
class SearchResultsViewModel : public std::enable_shared_from_this<SearchResultsViewModel> {
public:
    enum class AlertKind { info, warning, error };
    static constexpr auto kLongResponseTime = std::chrono::seconds(25);  // then the "still working" alert

    struct Dependencies {
        std::shared_ptr<SearchResultsUpdater> updater;
        // The configured drives, in their order.
        std::function<std::vector<std::shared_ptr<Drive>>()> drives;
        std::shared_ptr<SearchFileSystemInteractor> interactor;
        std::function<void(const std::string& message, AlertKind kind)> showAlert;
        // Opens a share page's address (only https ones reach it).
        std::function<void(const std::string& address)> openAddress;
        std::function<bool()> hasInternetConnection;
        std::function<bool()> isSyncEnabled;
        // After a successful action: the window may close.
        std::function<void()> finish;
    };

    static std::shared_ptr<SearchResultsViewModel> create(Dependencies dependencies, int minimalQueryLength = 3);

    // Made on first use: the first mounted drive that is not offline, at its start path, default filters.
    SearchQueryBuilder& queryBuilder();
    void resetQuery();
    bool isFirstSearchInSession() const { return m_isFirstSearchInSession; }
    const std::shared_ptr<SearchResultsUpdater>& updater() const { return m_dependencies.updater; }
    std::optional<IndexPath> highlighted;
    // Called with true when a search starts while none runs, false when one ends and none runs.
    std::function<void(bool searching)> onSearchStatusChange;

    // False (with the warning "Please enter at least 3 characters") when the text has fewer characters.
    bool isQueryLongEnough();
    // Searches the builder's query unless it is too short.
    void performSearch();
    // Makes the location current and searches again when the text is long enough (no alert otherwise).
    void changeLocation(const SearchLocation& location);
    // Sync disabled: the warning "Enable sync and go online to search" and failed; else the next page.
    void loadNextPage(SearchResultsUpdater::Completion completion);
    void startLongResponseTimer();
    void cancelLongResponseTimer();
    // Leaves search: cancels the updater's search and the timer; the next search is the session's first.
    void cancelSearch();
    // Replaces the dependencies' alert handler (the window that shows this model's alerts).
    void setAlertHandler(std::function<void(const std::string& message, AlertKind kind)> handler) { m_alertHandler = std::move(handler); }
    // One location per configured drive, at its start path.
    std::vector<SearchLocation> locations() const;

    void openResult(const SearchResultEntry& entry, int row);
    void showResultInFolder(const SearchResultEntry& entry, int row);
    void shareResult(const SearchResultEntry& entry, int row);

private:
    // Checks that the item at checkedPath exists (off the main queue) and that the service is reachable,
    // then runs the action; a missing item or a failed action shows missingText, a success finishes.
    using ItemAction = std::function<void(SearchFileSystemInteractor& interactor, std::function<void(bool done)> completion)>;
    void actOnExistingItem(const std::shared_ptr<Drive>& drive, const std::string& checkedPath, const std::string& missingText,
                           ItemAction action);
    SearchResultsViewModel(Dependencies dependencies, int minimalQueryLength);
    void alert(const std::string& message, AlertKind kind) const;
    bool online() const;

    // Set once in the constructor.
    const Dependencies m_dependencies;
    const int m_minimalQueryLength;
    // Main queue only.
    std::optional<SearchQueryBuilder> m_queryBuilder;
    bool m_isFirstSearchInSession = true;
    std::shared_ptr<DispatchWorkItem> m_longResponseWorkItem;
    std::function<void(const std::string& message, AlertKind kind)> m_alertHandler;
};

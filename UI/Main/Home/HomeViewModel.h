// What the home tab asks before it searches: whether the search bar shows (some drive is mounted),
// whether searching is possible now, and, when the user asks for search, whether it may start (otherwise
// it tells the user why, in one warning). The answers come from a snapshot of the drives, sync and
// connection that the owner supplies; a change is reported through onSearchAvailabilityChanged.
#pragma once

#include <functional>
#include <string>

// The facts the search checks read, as they are now.
struct HomeSearchFacts {
    bool hasConfiguredDrive = false;
    bool hasMountedDrive = false;
    // Some configured drive is mounted and reached without going through an offline appliance.
    bool hasDirectlyReachableDrive = false;
    bool isSyncEnabled = false;
    bool hasInternetConnection = false;
};

// Main queue for canActivateSearch (it shows the warning); the facts source must be thread-safe when
// notifySearchAvailabilityChanged is called from another queue.
class HomeViewModel {
public:
    using FactsSource = std::function<HomeSearchFacts()>;
    // Shows a warning with the default timeout (the alert centre's).
    using WarningPresenter = std::function<void(const std::string& text)>;

    HomeViewModel(FactsSource facts, WarningPresenter showWarning);

    bool hasMountedDrive() const;
    bool isSearchAvailable() const;
    // True when search may start; otherwise shows the one warning that says why and answers false.
    bool canActivateSearch() const;

    // Called with hasMountedDrive and isSearchAvailable, on the caller's queue.
    std::function<void(bool hasMountedDrive, bool isSearchAvailable)> onSearchAvailabilityChanged;
    void notifySearchAvailabilityChanged() const;

    bool isSearchActive = false;

    // The warnings' texts (table "Search").
    static std::string noDrivesText();
    static std::string syncDisabledText();
    static std::string noInternetConnectionText();

private:
    // Set once in the constructor.
    const FactsSource m_facts;
    const WarningPresenter m_showWarning;
};

/*
 * Answers the home tab's search questions by calling the facts source anew for each one, so no
 * answer is kept here and a changed drive or connection counts at the next call. A change is
 * announced through notifySearchAvailabilityChanged, which asks again and passes both answers on.
 */
#include "UI/Main/Home/HomeViewModel.h"

#include "Platform/Localization/LocalizedStrings.h"

HomeViewModel::HomeViewModel(FactsSource facts, WarningPresenter showWarning) : m_facts(std::move(facts)), m_showWarning(std::move(showWarning)) {}

bool HomeViewModel::hasMountedDrive() const { return m_facts && m_facts().hasMountedDrive; }

bool HomeViewModel::isSearchAvailable() const
{
    if (!m_facts)
        return false;
    auto facts = m_facts();
    // Sync plays no part here: with sync off this can be true while canActivateSearch still
    // refuses.
    return facts.hasInternetConnection && facts.hasDirectlyReachableDrive;
}

bool HomeViewModel::canActivateSearch() const
{
    auto facts = m_facts ? m_facts() : HomeSearchFacts{};
    if (facts.hasDirectlyReachableDrive && facts.isSyncEnabled && facts.hasInternetConnection)
        return true;
    // The first match wins: a reachable drive with sync off and no connection gives the sync text.
    // Without a facts source every fact is false, so the no-drives text shows.
    std::string text = !facts.hasConfiguredDrive                                      ? noDrivesText()
                       : facts.hasDirectlyReachableDrive && !facts.isSyncEnabled ? syncDisabledText()
                                                                                  : noInternetConnectionText();
    if (m_showWarning)
        m_showWarning(text);
    return false;
}

void HomeViewModel::notifySearchAvailabilityChanged() const
{
    if (onSearchAvailabilityChanged)
        onSearchAvailabilityChanged(hasMountedDrive(), isSearchAvailable());
}

std::string HomeViewModel::noDrivesText() { return localizedString("Search", "com.orvane.search.errors.noDrives", "You need to add a drive to search"); }

std::string HomeViewModel::syncDisabledText()
{
    return localizedString("Search", "com.orvane.search.errors.syncDisabled", "Enable sync and go online to search");
}

std::string HomeViewModel::noInternetConnectionText()
{
    return localizedString("Search", "com.orvane.search.errors.noInternetConnection", "You need an internet connection to search");
}

/*
 * Keeps a share of the scenario's preferences and answers from it; observers get a number but are
 * not stored.
 */
#include "Components/UIKit/TestHarness/PreferencesUpdaterMock.h"

#include "Components/UIKit/TestHarness/Scenario.h"

PreferencesUpdaterMock::PreferencesUpdaterMock(const Scenario& scenario) : m_preferencesScenario(scenario.preferencesScenario()) {}

PreferencesUpdaterMock::ObserverToken PreferencesUpdaterMock::addRefreshObserver(RefreshObserver) { return m_nextToken++; }

void PreferencesUpdaterMock::removeRefreshObserver(ObserverToken) {}

nlohmann::json PreferencesUpdaterMock::collaborationSettingsForDrive(const Drive&) const
{
    // Encoded afresh on each call, so a caller may change the result freely.
    return m_preferencesScenario->collaborationSettings.encode();
}

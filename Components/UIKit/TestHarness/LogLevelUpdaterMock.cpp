/*
 * Takes its share of the help scenario at construction and answers observer and log requests
 * without doing any work.
 */
#include "Components/UIKit/TestHarness/LogLevelUpdaterMock.h"

#include "Components/UIKit/TestHarness/Scenario.h"

LogLevelUpdaterMock::LogLevelUpdaterMock(const Scenario& scenario) : m_helpScenario(scenario.helpScenario()) {}

LogLevelUpdaterMock::ObserverToken LogLevelUpdaterMock::addRefreshObserver(RefreshObserver) { return m_nextToken++; }

void LogLevelUpdaterMock::removeRefreshObserver(ObserverToken) {}

void LogLevelUpdaterMock::prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion)
{
    // Calling an empty std::function would throw, so a caller may pass none.
    if (completion)
        completion(true, std::nullopt);
}

/*
 * Answers lock queries from a table copied out of the scenario, so the scenario need not outlive
 * the mock.
 */
#include "App/TestHarness/LockStatusFetcherMock.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/TestHarness/Scenario.h"

LockStatusFetcherMock::LockStatusFetcherMock(const Scenario& scenario) : m_locks(scenario.collaborationScenario()->locks) {}

void LockStatusFetcherMock::fetchFileLockFor(const Drive& drive, const std::string& path, Completion completion)
{
    if (!completion)
        return;
    auto found = m_locks.find(CloudPath::join(drive.mountPoint, path));
    // The second argument is the error, left empty for unlocked files too.
    completion(found == m_locks.end() ? std::nullopt : std::optional(found->second), std::nullopt);
}

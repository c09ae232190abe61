/*
 * Answers a load of the recents list from the fixed scenario, calling the completion once before
 * load returns. A scenario error wins over the drive checks, and a failed drive check wins over
 * the entries.
 */
#include "Components/UIKit/TestHarness/RecentsFilesProviderMock.h"

#include "Common/Models/Drive.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "Components/UIKit/TestHarness/Scenario.h"

const std::vector<RecentsEntry>& RecentsFilesProviderMock::sampleEntries()
{
    return RecentsScenario::defaultScenario()->entries;
}

RecentsFilesProviderMock::RecentsFilesProviderMock(std::shared_ptr<const Scenario> scenario)
    : m_scenario(scenario ? std::move(scenario) : Scenario::defaultScenario()), m_notifier(RefreshNotifier::create())
{
}

void RecentsFilesProviderMock::load(const ResultsPage&, Completion completion)
{
    const auto& recents = *m_scenario->recentsScenario();
    if (recents.error) {
        completion({{}}, makeRecentsError(*recents.error));
        return;
    }
    // Off by default, so the sample entries are listed even though their own drive is unmounted.
    if (recents.requireDrives) {
        const auto& drives = m_scenario->drivesScenario()->drives;
        if (drives.empty()) {
            completion({{}}, Error{kRecentsTestErrorDomain, -2, ""});
            return;
        }
        bool mounted = false;
        // A null drive counts as unmounted; one mounted drive is enough, whichever drive the
        // entries belong to.
        for (const auto& drive : drives)
            mounted = mounted || (drive && drive->mountStatus);
        if (!mounted) {
            completion({{}}, Error{kRecentsTestErrorDomain, -3, ""});
            return;
        }
    }
    completion({recents.entries}, std::nullopt);
}

/*
 * Serves the scenario's fixed upload entries, filtered by drive for scheduledUploads and whole for
 * an observer.
 */
#include "Components/UIKit/TestHarness/UploadsProviderMock.h"

#include "Components/UIKit/TestHarness/Scenario.h"

// None becomes the default scenario, so entries() needs no null check.
UploadsProviderMock::UploadsProviderMock(std::shared_ptr<const Scenario> scenario)
    : m_scenario(scenario ? std::move(scenario) : Scenario::defaultScenario())
{
}

const std::vector<CollaborationUpload>& UploadsProviderMock::entries() const { return m_scenario->uploadScenario()->entries; }

std::vector<CollaborationUpload> UploadsProviderMock::scheduledUploads(const std::string& driveId)
{
    std::vector<CollaborationUpload> scheduled;
    // Transferred uploads are finished and left out; the rest keep the scenario's order.
    for (const auto& upload : entries())
        if (upload.driveId == driveId && upload.state != CollaborationUpload::State::transfered)
            scheduled.push_back(upload);
    return scheduled;
}

std::shared_ptr<void> UploadsProviderMock::observe(Observer observer)
{
    // The observer runs before this returns, so its caller does not hold the token yet.
    if (observer)
        observer(entries());
    // A token like any other; the list never changes, so letting it go changes nothing.
    return std::make_shared<int>(0);
}

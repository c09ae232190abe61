#include "App/TestHarness/LockStatusFetcherMock.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"

LockStatusFetcherMock::LockStatusFetcherMock(const OVTestScenario& scenario)
{
    const auto& collaboration = scenario.subScenario("collaborationScenario");
    if (!collaboration.is_object() || !collaboration.contains("locks") || !collaboration["locks"].is_object())
        return;
    for (const auto& [path, json] : collaboration["locks"].items()) {
        auto lock = OVRemoteFileLock::fromJson(json);
        if (!lock) {
            Logger::sharedLogger()->error("Test scenario: a lock left out", {{"path", path}, {"error", lock.error().message}});
            continue;
        }
        m_locks.emplace(path, std::move(*lock));
    }
}

void LockStatusFetcherMock::fetchFileLockFor(const Drive& drive, const std::string& path, Completion completion)
{
    if (!completion)
        return;
    auto found = m_locks.find(CloudPath::join(drive.mountPoint, path));
    completion(found == m_locks.end() ? std::nullopt : std::optional(found->second), std::nullopt);
}

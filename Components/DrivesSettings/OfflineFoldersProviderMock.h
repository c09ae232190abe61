// The test harness's offline folders: the offline-folders page's list and its offline-folders manager
// over the test scenario's "offlineFoldersScenario". Each row names its drive by name among the drives
// it is given (the drive provider mock's, so a row shows the drive the Drives page lists); a row of no
// given drive is left out (and logged). Unsubscribing removes the drive's rows of the paths and reloads
// the list once; rows removed stay removed for the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/OfflineFoldersEntry.h"
#include "Components/DrivesSettings/OfflineFoldersManaging.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/TestHarness/OfflineFoldersScenario.h"

// Main queue only; answers at once on the caller's thread.
class OfflineFoldersProviderMock final : public Provider<OfflineFoldersEntry>,
                                         public OfflineFoldersManaging,
                                         public std::enable_shared_from_this<OfflineFoldersProviderMock> {
public:
    using Drives = std::vector<std::shared_ptr<Drive>>;

    static std::shared_ptr<OfflineFoldersProviderMock> make(const OfflineFoldersScenario& scenario, const Drives& drives);
    // The same from the sub-scenario's JSON form (over its default); one that does not decode is logged
    // and the default (no folder) is used.
    static std::shared_ptr<OfflineFoldersProviderMock> make(const nlohmann::json& scenario, const Drives& drives);

    // One section with every row in order, no error; the page is ignored.
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    void load(const ResultsPage& page, Completion completion) override;

    // For each path in order, the first row of the drive (by UUID) with exactly that subscribed path is
    // removed; a path without one is skipped. The list is told to reload once, also when nothing went.
    void unsubscribe(const std::vector<std::string>& paths, const Drive& drive) override;

    // The subscribed paths of all rows, in order, that do not lie at or below the cloud start path
    // (components compared without regard to letter case); none for an empty start path. The drive is
    // not looked at.
    std::vector<std::string> subscribedPathsOutsideCloudStartPath(const Drive& drive, const std::string& cloudStartPath) const;

    // The mock in its roles.
    std::shared_ptr<Provider<OfflineFoldersEntry>> offlineProvider() { return shared_from_this(); }
    std::shared_ptr<OfflineFoldersManaging> offlineFoldersManager() { return shared_from_this(); }

private:
    explicit OfflineFoldersProviderMock(std::vector<OfflineFoldersEntry> entries);

    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier = RefreshNotifier::create();
    // Main queue only.
    std::vector<OfflineFoldersEntry> m_offlineEntries;
};

// The skipped-files screen offscreen over the real skipped-files provider, drives service (its SQLite
// store) and sync-status service: a drive removed while the screen lists its skips (a remote wipe, as
// the user met it) takes its rows off the open screen, the other drive's staying.
#include <gtest/gtest.h>

#include <future>

#include "Services/SyncStatusService/DKSkippedFilesProvider.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

DKUploadResult failure(const std::string& path, int64_t reason, std::chrono::minutes ago)
{
    return DKUploadResult::failureWithPath(path, std::chrono::system_clock::now() - ago, std::nullopt, DKUploadResult::kOriginOnline,
                                           std::nullopt, reason);
}

std::vector<std::string> listedPaths(SkippedFilesViewController& screen)
{
    std::vector<std::string> paths;
    const auto& source = *screen.dataSource();
    for (int section = 0; section < source.numberOfSections(); ++section)
        for (const auto& entry : source.items(section))
            paths.push_back(entry.driveName + ":" + entry.path);
    return paths;
}

}  // namespace

TEST(SkippedFilesDriveRemoval, TheOpenScreenDropsTheRemovedDrivesRows)
{
    offscreenApplication();
    TemporaryFolder folder{"skipped-drive-removal"};
    auto bus = OVListenersDispatcher::create();
    DKDrivesService::Collaborators drivesParts;
    drivesParts.driveSettingsStorage = openTestStore(folder.path());
    ASSERT_TRUE(drivesParts.driveSettingsStorage);
    drivesParts.pendingDrivesFile = folder.path() / "PendingDrives.json";
    drivesParts.listenersDispatcher = bus;
    auto drives = DKDrivesService::create(drivesParts);
    drives->start();
    DKSyncStatusService::Collaborators statusParts;
    statusParts.dataStorage = DKDataStorage::storageWithStoragePath(folder.path() / "SyncStatus.plist", KeyedArchiveClasses{});
    statusParts.retryInterval = std::chrono::hours(1);
    auto status = DKSyncStatusService::create(statusParts);
    auto save = [&](const std::string& name, const std::string& uuid) {
        auto drive = Drive::make(name, uuid, "/m/" + uuid, "", "ann", uuid + ".orvane.test", uuid + ".orvane.test", "dev", "/", 7);
        std::promise<void> saved;
        drives->saveDrive(drive, std::make_shared<Token>(Token{uuid, "a", uuid + ".orvane.test", "r", 7, "wg"}), [&] { saved.set_value(); },
                          [&](const Error&) { saved.set_value(); });
        saved.get_future().get();
        return drives->loadedDrive(uuid);
    };
    auto demo = save("Demo", "UUID-D");
    ASSERT_TRUE(demo && save("Work", "UUID-W"));
    status->updateUploadFailures({failure("/Photos/Big.bin", 14, 2min), failure("/Photos/Mailbox.pst", 5, 1min)}, "UUID-D", false);
    status->updateUploadFailures({failure("/Reports/Q3.xlsx", 14, 3min)}, "UUID-W", false);
    auto provider = DKSkippedFilesProvider::create(status, drives, bus);

    SkippedFilesViewModel::Collaborators collaborators;
    collaborators.skippedFilesManager = status;
    collaborators.workQueue = DispatchQueue::main();
    auto screen = std::make_unique<SkippedFilesViewController>(provider, std::move(collaborators), SkippedFilesViewModel::Flow{});
    screen->resize(455, 520);
    screen->show();
    ASSERT_TRUE(processEventsUntil([&] { return listedPaths(*screen).size() == 3; }));
    EXPECT_EQ(listedPaths(*screen), (std::vector<std::string>{"Demo:/Photos/Mailbox.pst", "Demo:/Photos/Big.bin", "Work:/Reports/Q3.xlsx"}));

    std::promise<bool> removed;
    drives->removeDrive(demo, [&] { removed.set_value(true); }, [&](const Error&) { removed.set_value(false); });
    ASSERT_TRUE(removed.get_future().get());
    EXPECT_TRUE(processEventsUntil([&] { return listedPaths(*screen).size() == 1; })) << "the screen still lists the removed drive's skips";
    EXPECT_EQ(listedPaths(*screen), (std::vector<std::string>{"Work:/Reports/Q3.xlsx"}));
    screen.reset();
    closeTopLevelWidgets();
}

// A drive's transfers as the recent files list them: the mounted drive's scheduled uploads (from the real
// upload service, fed as its daemon reports) followed by the sync engine's offline transfers, one entry
// per file (in transfer before pending), no folders; the pending set's union and difference; the offline
// service's reports arriving on the bus.
#include <gtest/gtest.h>

#include <algorithm>

#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/SyncStatusService/DKScheduledTransfersProvider.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;
const Clock::time_point kT0 = Clock::time_point(std::chrono::seconds(1'700'000'000));

DKFileTransferProgress transfer(const std::string& path, int64_t locationId, int direction = 1, bool started = true)
{
    return DKFileTransferProgress(path, 10, 40, kT0, locationId, direction, started);
}

std::shared_ptr<const Drive> drive(const std::string& id)
{
    return Drive::make("Work", id, "/m/" + id, "/o/" + id, "ann", "acme", "acme", "dev", "/", 7);
}

// "<state> <path> <online|offline:id>" per entry, in order.
std::vector<std::string> describe(const std::vector<RecentsEntry>& entries)
{
    std::vector<std::string> found;
    for (const auto& entry : entries) {
        const auto& source = entry.source();
        found.push_back(toString(source.state.base) + " " + entry.path() + " " +
                        (source.origin.isOnline ? std::string("online") : "offline:" + std::to_string(source.origin.locationId)));
    }
    return found;
}

std::vector<std::string> sorted(std::vector<std::string> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace

TEST(ScheduledTransfersProvider, MountedUploadsThenOfflineTransfersOncePerFileWithoutFolders)
{
    auto uploads = DKUploadService::create({});
    uploads->handleProgress({{"driveId", "D1"},
                             {"uploadingFiles",
                              {{"updated",
                                {{{"path", "/up.txt"}, {"bytesSent", 5}, {"bytesToSend", 10}, {"status", "started"}},
                                 {{"path", "/wait.txt"}, {"bytesSent", 0}, {"bytesToSend", 10}, {"status", "waiting"}}}}}}});
    auto provider = DKScheduledTransfersProvider::create(uploads);
    provider->updateOngoingTransfers({transfer("/both.txt", 7), transfer("/down.txt", 8, 0), transfer("/Folder/", 9)}, "D1");
    provider->updatePendingUploads({transfer("/BOTH.txt", 7, 1, false), transfer("/later.txt", 3, 1, false), transfer("/Pending/", 4)},
                                   {}, "D1");
    provider->updateOngoingTransfers({transfer("/other-drive.txt", 1)}, "D2");

    auto entries = provider->scheduledUploadsWithDrive(drive("D1"));
    auto described = describe(entries);
    ASSERT_EQ(described.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(described.begin(), described.begin() + 2),
              (std::vector<std::string>{"transfering /up.txt online", "pending /wait.txt online"}));
    EXPECT_EQ(sorted({described.begin() + 2, described.end()}),
              (std::vector<std::string>{"pending /later.txt offline:3", "transfering /both.txt offline:7", "transfering /down.txt offline:8"}));
    EXPECT_EQ(entries[0].source().state.bytesTransfered, 5);
    EXPECT_EQ(entries[0].source().state.bytesToTransfer, 10);
    EXPECT_EQ(provider->scheduledUploads(drive("D1")).size(), 5u);  // the recents' source is the same list
}

TEST(ScheduledTransfersProvider, PendingUploadsAreUnitedAndFinishedOnesLeaveAndFinalizingForgetsTheDrive)
{
    auto provider = DKScheduledTransfersProvider::create(DKUploadService::create({}));
    provider->updatePendingUploads({transfer("/a", 1), transfer("/b", 2)}, {}, "D1");
    // A file both pending and finished in one report is left out; earlier ones stay.
    provider->updatePendingUploads({transfer("/c", 3), transfer("/d", 4)}, {transfer("/D", 4), transfer("/a", 1)}, "D1");
    EXPECT_EQ(sorted(describe(provider->scheduledUploadsWithDrive(drive("D1")))),
              (std::vector<std::string>{"pending /b offline:2", "pending /c offline:3"}));

    provider->finalizeTransfersForDriveId("NONE");  // a drive without entries: nothing changes
    EXPECT_EQ(provider->scheduledUploadsWithDrive(drive("D1")).size(), 2u);
    provider->updateOngoingTransfers({transfer("/e", 5)}, "D1");
    provider->finalizeTransfersForDriveId("D1");
    EXPECT_TRUE(provider->scheduledUploadsWithDrive(drive("D1")).empty());
}

TEST(ScheduledTransfersProvider, TheOfflineServiceReportsOnTheBusKeepTheTransfers)
{
    auto bus = OVListenersDispatcher::create();
    auto provider = DKScheduledTransfersProvider::create(DKUploadService::create({}), bus);
    OfflineTransferProgress moving{"/moving.txt", 1, 2, kT0, 21, 1, true};
    OfflineTransferProgress waiting{"/waiting.txt", 0, 2, kT0, 22, 1, false};
    bus->fireEvent(std::make_shared<DKOfflineServicePendingUploadsEvent>("D1", std::vector{waiting}, std::vector<OfflineTransferProgress>{}));
    DKOfflineServiceSyncOperationStatus status;
    status.driveId = "D1";
    status.transfersInProgress = {moving};
    bus->fireEvent(std::make_shared<DKOfflineServiceSyncOperationStatusEvent>(status));
    ASSERT_TRUE(waitFor([&] { return provider->scheduledUploadsWithDrive(drive("D1")).size() == 2; }, 10s));
    EXPECT_EQ(sorted(describe(provider->scheduledUploadsWithDrive(drive("D1")))),
              (std::vector<std::string>{"pending /waiting.txt offline:22", "transfering /moving.txt offline:21"}));
    // The batch ends: the drive's offline transfers are gone.
    status.isFinished = true;
    bus->fireEvent(std::make_shared<DKOfflineServiceSyncOperationStatusEvent>(status));
    ASSERT_TRUE(waitFor([&] { return provider->scheduledUploadsWithDrive(drive("D1")).empty(); }, 10s));
}

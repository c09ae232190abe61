// The skipped-files provider over a real drive store (SQLite) and the real sync-status service with its
// store file: which failures land in "New" and "Earlier" by their stored status (a table), their order
// and origins across drives, one drive's files, and the refresh on the status event only.
#include <gtest/gtest.h>

#include <future>

#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/SyncStatusService/DKSkippedFilesProvider.h"
#include "Services/SyncStatusService/DKSyncStatusServiceEvents.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;
const Clock::time_point kT0 = Clock::time_point(std::chrono::seconds(1'700'000'000));

DKUploadResult failure(const std::string& path, int64_t reason, Clock::time_point at, uint64_t origin = DKUploadResult::kOriginOnline,
                       std::optional<int64_t> locationId = std::nullopt)
{
    return DKUploadResult::failureWithPath(path, at, std::nullopt, origin, locationId, reason);
}

class SkippedFilesProviderTest : public ::testing::Test {
protected:
    TemporaryFolder m_folder{"skipped-provider"};
    std::shared_ptr<OVListenersDispatcher> m_bus = OVListenersDispatcher::create();
    std::shared_ptr<DKDrivesService> m_drives;
    std::shared_ptr<DKSyncStatusService> m_status;
    std::shared_ptr<DKSkippedFilesProvider> m_provider;

    void SetUp() override
    {
        DKDrivesService::Collaborators drives;
        drives.driveSettingsStorage = openTestStore(m_folder.path());
        ASSERT_TRUE(drives.driveSettingsStorage);
        drives.pendingDrivesFile = m_folder.path() / "PendingDrives.json";
        drives.listenersDispatcher = m_bus;
        m_drives = DKDrivesService::create(drives);
        m_drives->start();
        DKSyncStatusService::Collaborators status;
        status.dataStorage = DKDataStorage::storageWithStoragePath(m_folder.path() / "SyncStatus.plist", KeyedArchiveClasses{});
        status.retryInterval = std::chrono::hours(1);
        m_status = DKSyncStatusService::create(status);
        m_provider = DKSkippedFilesProvider::create(m_status, m_drives, m_bus);
    }
    std::shared_ptr<Drive> saveDrive(const std::string& name, const std::string& uuid)
    {
        auto drive = Drive::make(name, uuid, "/m/" + uuid, "", "ann", uuid + ".orvane.test", uuid + ".orvane.test", "dev", "/", 7);
        std::promise<void> saved;
        m_drives->saveDrive(drive, std::make_shared<Token>(Token{uuid, "a", uuid + ".orvane.test", "r", 7, "wg"}),
                            [&] { saved.set_value(); }, [&](const Error&) { saved.set_value(); });
        saved.get_future().get();
        return m_drives->loadedDrive(uuid);
    }
    Provider<SkippedFilesEntry>::Sections load()
    {
        Provider<SkippedFilesEntry>::Sections result;
        bool called = false;
        m_provider->load({10, 3}, [&](auto sections, std::optional<Error> error) {
            EXPECT_FALSE(error);
            result = std::move(sections);
            called = true;
        });
        EXPECT_TRUE(called);  // before load returns
        return result;
    }
};

std::vector<std::string> paths(const std::vector<SkippedFilesEntry>& entries)
{
    std::vector<std::string> found;
    for (const auto& entry : entries)
        found.push_back(entry.path);
    return found;
}

}  // namespace

TEST_F(SkippedFilesProviderTest, NoLoadedDriveGivesTwoEmptyLists)
{
    EXPECT_EQ(load(), (Provider<SkippedFilesEntry>::Sections{{}, {}}));
    Drive ghost = *Drive::make("G", "UUID-G", "/m/g", "", "ann", "g", "g", "dev", "/", 7);
    EXPECT_TRUE(m_provider->skippedFilesForDrive(ghost).empty());
}

TEST_F(SkippedFilesProviderTest, StatusesPickTheListAndEntriesOfAllDrivesAreNewestFirst)
{
    auto work = saveDrive("Work", "UUID-W");
    auto team = saveDrive("Team", "UUID-T");
    ASSERT_TRUE(work && team);
    struct Case {
        const char* path;
        int64_t status;  // -1: none stored
        int section;     // -1: in neither list
    } cases[] = {
        {"/none.txt", -1, 0}, {"/new.txt", 0, 0}, {"/viewed.txt", 1, 1}, {"/opened.txt", 4, 0},
    };
    DKSyncStatusService::Results failures;
    DKSyncStatusService::Statuses statuses;
    int minute = 0;
    for (const auto& c : cases) {
        failures.push_back(failure(c.path, 14, kT0 + std::chrono::minutes(++minute)));
        if (c.status >= 0)
            statuses[c.path] = c.status;
    }
    m_status->updateUploadFailures(failures, "UUID-W", false);
    m_status->updateSkippedStatuses(statuses, "UUID-W");
    // The engine's skips of the other drive: one new, one seen, origin offline with their location ids.
    m_status->updateSyncFailures({failure("/engine-new.txt", 4, kT0 + 90s, 1, 31), failure("/engine-seen.txt", 1, kT0 + 10min, 1, 32)},
                                 "UUID-T", false);
    m_status->updateSkippedStatuses({{"/engine-seen.txt", 1}}, "UUID-T");

    auto sections = load();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(paths(sections[0]), (std::vector<std::string>{"/opened.txt", "/new.txt", "/engine-new.txt", "/none.txt"}));
    EXPECT_EQ(paths(sections[1]), (std::vector<std::string>{"/engine-seen.txt", "/viewed.txt"}));
    for (const auto& c : cases) {
        auto in = [&](int section) {
            auto list = paths(sections[section]);
            return std::find(list.begin(), list.end(), c.path) != list.end();
        };
        EXPECT_EQ(in(0), c.section == 0) << c.path;
        EXPECT_EQ(in(1), c.section == 1) << c.path;
    }
    const auto& engineNew = sections[0][2];
    EXPECT_EQ(engineNew.origin, TransferOrigin::offlineWithLocationId(31));
    EXPECT_EQ(engineNew.driveId, "UUID-T");
    EXPECT_EQ(engineNew.driveName, "Team");
    EXPECT_EQ(engineNew.reason, 4);  // file in use
    EXPECT_EQ(sections[0][0].origin, TransferOrigin::online());
    EXPECT_EQ(sections[0][0].reason, 5);  // excluded

    // One drive's files: New first, then Earlier.
    EXPECT_EQ(paths(m_provider->skippedFilesForDrive(*team)), (std::vector<std::string>{"/engine-new.txt", "/engine-seen.txt"}));
}

TEST_F(SkippedFilesProviderTest, TheStatusEventRefreshesAndAnotherDriveEventDoesNot)
{
    std::atomic<int> refreshes{0};
    auto token = m_provider->refreshNotifier()->registerBlock([&] { ++refreshes; });
    m_bus->fireEvent(std::make_shared<DrivesServiceCloudStartPathUpdatedEvent>(nullptr));
    m_bus->fireEvent(std::make_shared<DKSyncStatusServiceStatusUpdatedEvent>());
    ASSERT_TRUE(waitFor([&] { return refreshes.load() >= 1; }, 10s));
    // Deliveries keep their order: the other event, sent first, did not refresh.
    EXPECT_EQ(refreshes.load(), 1);
}

// The user's case: the list shows Demo's two skips when a remote wipe removes Demo through the drives
// service. The removal refreshes at once, and the reload holds only the drive that is left.
TEST_F(SkippedFilesProviderTest, ARemovedDrivesSkipsLeaveTheListsWithARefresh)
{
    auto demo = saveDrive("Demo", "UUID-D");
    auto work = saveDrive("Work", "UUID-W");
    ASSERT_TRUE(demo && work);
    m_status->updateUploadFailures({failure("/Photos/Big.bin", 14, kT0 + 1min), failure("/Photos/Mailbox.pst", 5, kT0 + 2min)}, "UUID-D", false);
    m_status->updateUploadFailures({failure("/Reports/Q3.xlsx", 14, kT0)}, "UUID-W", false);
    ASSERT_EQ(paths(load()[0]), (std::vector<std::string>{"/Photos/Mailbox.pst", "/Photos/Big.bin", "/Reports/Q3.xlsx"}));
    // As the screen does: every refresh reloads the lists.
    std::mutex mutex;
    std::vector<std::vector<std::string>> reloads;
    auto token = m_provider->refreshNotifier()->registerBlock([&] {
        m_provider->load({10, 0}, [&](auto sections, std::optional<Error>) {
            std::lock_guard lock(mutex);
            reloads.push_back(paths(sections[0]));
        });
    });
    std::promise<bool> removed;
    m_drives->removeDrive(demo, [&] { removed.set_value(true); }, [&](const Error&) { removed.set_value(false); });
    ASSERT_TRUE(removed.get_future().get());
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !reloads.empty();
    }, 10s)) << "the removal did not refresh the lists";
    std::lock_guard lock(mutex);
    EXPECT_EQ(reloads.back(), (std::vector<std::string>{"/Reports/Q3.xlsx"}));
}

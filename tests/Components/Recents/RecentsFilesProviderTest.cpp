/*
 * Checks how the provider turns drives, uploads, accesses and transfers into two sections,
 * transfers first and recent files second. The merge tests call the static merge directly with
 * ready entries, while the load tests build a provider over in-memory sources and wait for its
 * completion through loadNow. The fakes are shared with the provider by pointer, so a test can
 * change them between loads. The last test covers the refresh path, from scheduleRefresh through
 * the timer to the notifier.
 */
#include <gtest/gtest.h>

#include <future>

#include "Common/EventBus/DispatchQueueTimerScheduler.h"
#include "Components/Recents/RecentsFilesProvider.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "tests/Components/Recents/RecentsTestDrives.h"
#include "tests/support/WaitFor.h"

namespace {

using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;
// Entry ages are written relative to this instant, and the upload provider gets it as its clock,
// so results do not depend on when the test runs.
const auto kNow = Clock::time_point(std::chrono::seconds(1'700'000'000));

// Reduces an entry to its path and whether it is cloud or local, which is enough to tell which of
// two duplicates survived the merge.
std::vector<std::string> paths(const std::vector<RecentsEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& entry : entries)
        out.push_back(entry.path() + (entry.isCloud() ? " cloud" : " local"));
    return out;
}

TEST(RecentsFilesProviderMerge, OrdersCollapsesAndCuts)
{
    auto top = recentsTestDrive("top", "https://a.example.com");
    // Shares its domain with top but is rooted lower, so "/x/y/f" on both drives is one file. In
    // the equal-times case its entry is listed first and still loses to the one from top.
    auto deep = recentsTestDrive("deep", "https://a.example.com", "/x/y");
    auto other = recentsTestDrive("other", "https://b.example.com");
    struct Case {
        const char* name;
        std::vector<RecentsEntry> uploaded, accessed;
        // Caps the recent files only; with 2, the oldest of the three uploads drops out.
        std::int64_t limit;
        std::vector<std::string> expected;
    } cases[] = {
        {"an access newer than the upload of one file wins",
         {RecentsEntry::transferedFile("/a.txt", "1", kNow - 2min, TransferOrigin::online(), top)},
         {RecentsEntry::cloudFile("/A.TXT", "1", kNow - 1min, top)},
         20,
         {"/A.TXT cloud"}},
        {"an upload newer than the access wins",
         {RecentsEntry::transferedFile("/a.txt", "1", kNow - 1min, TransferOrigin::online(), top)},
         {RecentsEntry::cloudFile("/a.txt", "1", kNow - 2min, top)},
         20,
         {"/a.txt local"}},
        {"at equal times the drive rooted nearer the top wins",
         {},
         {RecentsEntry::cloudFile("/x/y/f", "1", kNow, deep), RecentsEntry::transferedFile("/x/y/f", "1", kNow, TransferOrigin::online(), top)},
         20,
         {"/x/y/f local"}},
        {"two domains keep their own file, newest first",
         {},
         {RecentsEntry::cloudFile("/f", "1", kNow - 5min, top), RecentsEntry::cloudFile("/f", "2", kNow - 1min, other)},
         20,
         {"/f cloud", "/f cloud"}},
        {"the recent files are cut to the limit",
         {RecentsEntry::transferedFile("/1", "1", kNow - 1min, TransferOrigin::online(), top),
          RecentsEntry::transferedFile("/2", "2", kNow - 2min, TransferOrigin::online(), top),
          RecentsEntry::transferedFile("/3", "3", kNow - 3min, TransferOrigin::online(), top)},
         {},
         2,
         {"/1 local", "/2 local"}},
    };
    for (auto& c : cases) {
        auto sections = RecentsFilesProvider::merge({}, c.uploaded, c.accessed, c.limit);
        // Both sections are present even when no transfer was given, so a section's index keeps
        // its meaning.
        ASSERT_EQ(sections.size(), 2u) << c.name;
        EXPECT_TRUE(sections[0].empty()) << c.name;
        EXPECT_EQ(paths(sections[1]), c.expected) << c.name;
    }
}

TEST(RecentsFilesProviderMerge, TransfersRunningBeforePendingAndNeverCollapsedOrCut)
{
    auto drive = recentsTestDrive("d", "https://a.example.com");
    // Ages are mixed on purpose: "/p-new" is the newest of all, yet it must follow both running
    // transfers. Within the running and the pending group the newer entry comes first.
    std::vector<RecentsEntry> transfers = {
        RecentsEntry::pendingFile("/p-old", std::nullopt, kNow - 5min, TransferOrigin::online(), drive),
        RecentsEntry::transferingFile("/t-old", std::nullopt, kNow - 4min, TransferOrigin::online(), 1, 2, drive),
        RecentsEntry::pendingFile("/p-new", std::nullopt, kNow - 1min, TransferOrigin::online(), drive),
        RecentsEntry::transferingFile("/t-new", std::nullopt, kNow - 2min, TransferOrigin::online(), 1, 2, drive),
    };
    // The limit of 1 leaves all four transfers in place, and "/t-new" appears in both sections
    // because a transfer is not collapsed with a finished upload of the same path.
    auto sections = RecentsFilesProvider::merge(
        transfers, {RecentsEntry::transferedFile("/t-new", "9", kNow - 10min, TransferOrigin::online(), drive)}, {}, 1);
    EXPECT_EQ(paths(sections[0]),
              (std::vector<std::string>{"/t-new local", "/t-old local", "/p-new local", "/p-old local"}));
    EXPECT_EQ(paths(sections[1]), (std::vector<std::string>{"/t-new local"}));
}

struct FakeDrives : RecentsDrivesSource {
    std::vector<std::shared_ptr<const Drive>> drives;
    bool pending = false;
    std::vector<std::shared_ptr<const Drive>> loadedDrives() const override { return drives; }
    bool hasPendingDrives() const override { return pending; }
    // Worked out from the drives at each call, so changing a drive's mountStatus is enough to
    // change the answer.
    bool isAnyDriveMounted() const override
    {
        for (const auto& drive : drives)
            if (drive->mountStatus)
                return true;
        return false;
    }
    bool isDriveMounted(const std::string& id) const override
    {
        for (const auto& drive : drives)
            if (drive->driveUUID == id)
                return drive->mountStatus;
        return false;
    }
};

// Holds two separate lists by drive id, one per method of the interface. A drive without records
// gets an empty list; the contains check matters because at would throw for an unknown id.
struct FakeUploads : RecentUploadsSource {
    std::map<std::string, std::vector<RecentUploadRecord>> online, engine;
    std::vector<RecentUploadRecord> recentlyUploaded(const std::string& id) const override
    {
        return online.contains(id) ? online.at(id) : std::vector<RecentUploadRecord>{};
    }
    std::vector<RecentUploadRecord> syncRecentlyUploaded(const std::string& id) const override
    {
        return engine.contains(id) ? engine.at(id) : std::vector<RecentUploadRecord>{};
    }
};

// Gives one running transfer for whichever drive is asked about, with the drive's id in the path,
// so the first section reveals which drives were queried.
struct FakeTransfers : ScheduledTransfersSource {
    std::vector<RecentsEntry> scheduledUploads(const std::shared_ptr<const Drive>& drive) const override
    {
        return {RecentsEntry::transferingFile("/uploading-" + drive->driveUUID, std::nullopt, kNow, TransferOrigin::online(), 5,
                                              10, drive)};
    }
};

// Turns the callback into a blocking call. The completion captures the promise by reference, and
// get holds this frame until a value is set. It has to run once only, since a second set_value
// would throw.
std::pair<RecentsFilesProvider::Sections, std::optional<Error>> loadNow(RecentsFilesProvider& provider)
{
    std::promise<std::pair<RecentsFilesProvider::Sections, std::optional<Error>>> answer;
    provider.load({3, 7}, [&](auto sections, auto error) { answer.set_value({std::move(sections), std::move(error)}); });
    auto future = answer.get_future();
    EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
    return future.get();
}

// An event type of the test's own, named to the provider as the one that marks launch.
class LaunchedEvent : public OVEvent {};

TEST(RecentsFilesProvider, LoadErrorsByDrivesAndLaunch)
{
    auto drives = std::make_shared<FakeDrives>();
    auto bus = OVListenersDispatcher::create();
    // The uploads and transfers sources can be null here because each load in this test ends in an
    // error about drives.
    auto provider = RecentsFilesProvider::create(
        {drives, nullptr, nullptr, nullptr, bus, 20, OVEventType::of<LaunchedEvent>(), {}});
    // Also checks that a failed load answers with a single section, unlike the two of a successful
    // one.
    auto codeOf = [&] {
        auto [sections, error] = loadNow(*provider);
        EXPECT_EQ(sections.size(), 1u);
        return error ? recentsOperationErrorCode(*error) : std::nullopt;
    };
    EXPECT_EQ(codeOf(), RecentsOperationErrorCode::noDrivesAdded);
    // Still no loaded drive, but one is pending: until the launch event arrives this reads as not
    // initialized, and afterwards as no drive mounted.
    drives->pending = true;
    EXPECT_EQ(codeOf(), RecentsOperationErrorCode::applicationNotInitialized);
    // Handed straight to the provider instead of being posted on the bus, so there is no delivery
    // to wait for.
    provider->listenersDispatcherDidFireEvent(std::make_shared<LaunchedEvent>());
    EXPECT_EQ(codeOf(), RecentsOperationErrorCode::noDriveMounted);
    auto [_, error] = loadNow(*provider);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "com.orvane.ui.recentlyUploaded");
    EXPECT_EQ(error->userInfo[Error::kDebugDescriptionKey], "No drive mounted.");
}

TEST(RecentsFilesProvider, MountedDrivesOnlyWithinTheUploadWindow)
{
    auto drives = std::make_shared<FakeDrives>();
    // The cast makes mountStatus writable; recentsTestDrive sets the same field through a
    // non-const pointer before it returns.
    auto mounted = std::const_pointer_cast<Drive>(recentsTestDrive("m", "https://a.example.com"));
    auto unmounted = std::const_pointer_cast<Drive>(recentsTestDrive("u", "https://b.example.com"));
    unmounted->mountStatus = false;
    drives->drives = {mounted, unmounted};
    auto uploads = std::make_shared<FakeUploads>();
    // The window is 604800 seconds and its far edge is excluded: a record exactly that old is
    // dropped, one a second younger is kept.
    uploads->online["m"] = {{"/week-old", "1", kNow - 604800s, -1}, {"/younger", "2", kNow - 604799s, -1}};
    uploads->engine["m"] = {{"/engine", std::nullopt, kNow - 10s, 12}};
    // As recent as possible, so only the unmounted drive can keep it out of the result.
    uploads->online["u"] = {{"/hidden", "3", kNow, -1}};
    auto provider = RecentsFilesProvider::create(
        {drives, std::make_shared<RecentlyUploadedFilesProvider>(uploads, 604800s, [] { return kNow; }),
         std::make_shared<FakeTransfers>(), nullptr, nullptr, 20, std::nullopt, {}});
    auto [sections, error] = loadNow(*provider);
    ASSERT_FALSE(error);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(paths(sections[0]), (std::vector<std::string>{"/uploading-m local"}));
    EXPECT_EQ(paths(sections[1]), (std::vector<std::string>{"/engine local", "/younger local"}));
    // The 12 in the engine's record comes back as the location id of the entry's origin.
    EXPECT_EQ(sections[1][0].source().origin, TransferOrigin::offlineWithLocationId(12));
}

TEST(RecentsFilesProvider, BurstOfChangesGivesOneNotification)
{
    auto timers = DispatchQueue::createSerial("recents-test-timers");
    auto bus = OVListenersDispatcher::create(std::make_shared<DispatchQueueTimerScheduler>(timers),
                                             DispatchQueue::createConcurrent("recents-test-bus"));
    auto provider = RecentsFilesProvider::create({std::make_shared<FakeDrives>(), nullptr, nullptr, nullptr, bus, 20, std::nullopt, {}});
    // Atomic because the block may run on another thread than the one polling it.
    std::atomic<int> notifications = 0;
    auto token = provider->refreshNotifier()->registerBlock([&] { ++notifications; });
    // Ten requests without a pause have to be answered by one notification.
    for (int i = 0; i < 10; ++i)
        provider->scheduleRefresh();
    ASSERT_TRUE(waitFor([&] { return notifications.load() > 0; }));
    EXPECT_EQ(notifications.load(), 1);
}

}  // namespace

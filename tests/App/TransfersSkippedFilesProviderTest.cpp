// The skipped-files screen over the application's transfers: the transfers' skips split into new and
// seen ones, answered off the calling thread; a retry and a move handed to the transfers and announced;
// a failed move reported for every entry under its drive; a failed listing answered as an error.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

#include "App/SkippedFiles/TransfersSkippedFilesProvider.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

class FakeTransfers final : public CommandLineTransfers {
public:
    Expected<std::vector<std::vector<CommandLineSkippedFile>>> skippedFiles() override
    {
        std::lock_guard lock(mutex);
        if (listingError)
            return makeUnexpected(*listingError);
        return groups;
    }
    Status retryUploads(const std::vector<CommandLineSkippedFile>& files) override
    {
        std::lock_guard lock(mutex);
        retried.push_back(files);
        return {};
    }
    Status migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files) override
    {
        std::lock_guard lock(mutex);
        migrated.push_back(files);
        if (migrationError)
            return makeUnexpected(*migrationError);
        return {};
    }
    Expected<std::vector<std::vector<CommandLineRecentFile>>> recentFiles() override { return {}; }
    Expected<std::vector<CommandLineRecentFile>> scheduledUploads(const std::string&) override { return {}; }

    std::mutex mutex;
    std::vector<std::vector<CommandLineSkippedFile>> groups;
    std::optional<Error> listingError, migrationError;
    std::vector<std::vector<CommandLineSkippedFile>> retried, migrated;
};

CommandLineSkippedFile file(std::string path, std::string driveId = "d1")
{
    return {3, std::move(path), std::chrono::system_clock::time_point(1000s), std::move(driveId), "Demo", true};
}

std::pair<Provider<SkippedFilesEntry>::Sections, std::optional<Error>> load(TransfersSkippedFilesProvider& provider)
{
    std::promise<std::pair<Provider<SkippedFilesEntry>::Sections, std::optional<Error>>> loaded;
    provider.load({}, [&](auto sections, auto error) { loaded.set_value({std::move(sections), std::move(error)}); });
    auto future = loaded.get_future();
    EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
    return future.get();
}

}  // namespace

TEST(TransfersSkippedFilesProvider, ListsEveryGroupsSkipsAsNewUntilViewedThenAsEarlier)
{
    auto transfers = std::make_shared<FakeTransfers>();
    transfers->groups = {{file("a.txt"), file("b.txt")}, {file("c.txt", "d2")}};
    auto provider = TransfersSkippedFilesProvider::create(transfers, nullptr);
    auto [sections, error] = load(*provider);
    ASSERT_FALSE(error);
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[0].size(), 3u);
    EXPECT_EQ(sections[0][2].driveId, "d2");
    EXPECT_TRUE(sections[1].empty());

    provider->markViewed({sections[0][0], sections[0][2]});
    auto [again, againError] = load(*provider);
    ASSERT_EQ(again[0].size(), 1u);
    EXPECT_EQ(again[0][0].path, "b.txt");
    ASSERT_EQ(again[1].size(), 2u);
}

TEST(TransfersSkippedFilesProvider, RetryAndMoveReachTheTransfersAndAnnounceTheChange)
{
    auto transfers = std::make_shared<FakeTransfers>();
    transfers->groups = {{file("a.txt"), file("b.txt")}};
    auto provider = TransfersSkippedFilesProvider::create(transfers, nullptr);
    std::promise<void> firstNotice;
    std::once_flag once;
    auto token = provider->refreshNotifier()->registerBlock([&] { std::call_once(once, [&] { firstNotice.set_value(); }); });
    auto [sections, error] = load(*provider);
    provider->retryUploads({sections[0][1]});
    ASSERT_EQ(firstNotice.get_future().wait_for(10s), std::future_status::ready);

    transfers->migrationError = Error::make("com.orvane.commandLine.transfers", 3, "Cannot copy the file");
    std::promise<std::optional<UploadingFilesMigrator::Failures>> moved;
    provider->migrateSkippedFiles(sections[0], [&](auto failures) { moved.set_value(std::move(failures)); });
    auto future = moved.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    auto failures = future.get();
    ASSERT_TRUE(failures);  // a failed move is never reported as moved
    EXPECT_EQ(*failures, (UploadingFilesMigrator::Failures{{"d1", {{"a.txt", "Cannot copy the file"}, {"b.txt", "Cannot copy the file"}}}}));

    std::lock_guard lock(transfers->mutex);
    ASSERT_EQ(transfers->retried.size(), 1u);
    EXPECT_EQ(transfers->retried[0][0].path, "b.txt");
    ASSERT_EQ(transfers->migrated.size(), 1u);
    EXPECT_EQ(transfers->migrated[0].size(), 2u);
}

TEST(TransfersSkippedFilesProvider, AFailedListingAnswersTheErrorWithTwoEmptySections)
{
    auto transfers = std::make_shared<FakeTransfers>();
    transfers->listingError = Error::make("com.orvane.commandLine.transfers", 1, "Skipped files and uploads are not available");
    auto provider = TransfersSkippedFilesProvider::create(transfers, nullptr);
    auto [sections, error] = load(*provider);
    ASSERT_TRUE(error);
    EXPECT_EQ(sections, (Provider<SkippedFilesEntry>::Sections{{}, {}}));
}

TEST(TransfersSkippedFilesProvider, ABurstOfUploadReportsAnnouncesTheChangeWithoutOneAnnouncementEach)
{
    auto transfers = std::make_shared<FakeTransfers>();
    auto gate = DispatchQueue::createSerial("com.orvane.tests.skippedFiles");
    std::promise<void> release;
    auto released = release.get_future().share();
    gate->async([released] { released.wait(); });  // the work queue is busy while the reports arrive
    auto provider = TransfersSkippedFilesProvider::create(transfers, nullptr, gate);
    std::atomic<int> announced{0};
    auto token = provider->refreshNotifier()->registerBlock([&] { ++announced; });
    for (int report = 0; report < 100; ++report)
        provider->listenersDispatcherDidFireEvent(nullptr);
    release.set_value();
    ASSERT_TRUE(waitFor([&] { return announced.load() == 1; }, 10s));
    provider->listenersDispatcherDidFireEvent(nullptr);  // a later report announces again
    ASSERT_TRUE(waitFor([&] { return announced.load() == 2; }, 10s));
    gate->sync([] {});
    EXPECT_EQ(announced.load(), 2);
}

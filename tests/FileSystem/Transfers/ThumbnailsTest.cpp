// Server thumbnails for the preview processes: which items and processes are served, the address with
// encoded values, the token read for each request, and reads of the rendition.
#include <gtest/gtest.h>

#include "FileSystem/Transfers/DKOpenFileStrategyThumbnail.h"
#include "Modules/Networking/ImageLoading/ImageLoader.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The tests build file items with this helper and pass them through the loader, the open strategy
// and the image loader, replacing the network with lambdas. Those lambdas record each request and
// either answer at once or hold the completion until the test calls it, so order and counts can be
// checked without waiting. Path and size decide whether an item is served, and the entry id goes
// into the address.
FileSystemItem image(const std::string& path, std::uint64_t size, const std::string& entryId = "E1")
{
    FileSystemItem item(path, std::nullopt, entryId, "P", FileSystemItemType::file, "owner");
    item.setSize(size);
    return item;
}

// The log is shared with the fetch lambda and guarded by its own mutex; each entry pairs an
// address with the authorization value sent for it.
struct FetchLog {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> requests;  // url, authorization
};

}  // namespace

TEST(DKThumbnailsLoader, ServesImagesInTheSizeWindowAndRemembersOtherExtensions)
{
    // Neither a fetch function nor a token source is needed, because the test only asks whether an
    // item qualifies.
    auto loader = DKThumbnailsLoader::create(nullptr, nullptr, "example.test");
    EXPECT_FALSE(loader->canDownloadThumbnail(image("/a.png", 500'000)));
    EXPECT_TRUE(loader->canDownloadThumbnail(image("/a.png", 5'000'000)));
    EXPECT_FALSE(loader->canDownloadThumbnail(image("/a.png", 200'000'000)));
    EXPECT_TRUE(loader->canDownloadThumbnail(image("/A.JPG", 5'000'000)));
    // The upper limit, 100 * 1,024 * 1,024 = 104,857,600 bytes, is still served, while the lower
    // limit of 1,048,576 bytes in the next check is not.
    EXPECT_TRUE(loader->canDownloadThumbnail(image("/edge.gif", 104857600)));
    EXPECT_FALSE(loader->canDownloadThumbnail(image("/edge.gif", 1048576)));
    // The extension is not on a fixed list: it counts as disallowed only after
    // canDownloadThumbnail has refused it once.
    EXPECT_FALSE(loader->isExtensionDisallowed("PSD"));
    EXPECT_FALSE(loader->canDownloadThumbnail(image("/a.PSD", 5'000'000)));
    EXPECT_TRUE(loader->isExtensionDisallowed("PSD"));
}

TEST(DKThumbnailsLoader, EncodesTheAddressAndReadsTheTokenForEachRequest)
{
    auto log = std::make_shared<FetchLog>();
    std::string token = "first";
    auto loader = DKThumbnailsLoader::create(
        [log](const std::string& url, const std::map<std::string, std::string>& headers, DKThumbnailsLoader::Completion completion) {
            {
                // The inner block releases the mutex before the completion runs, so code called
                // from the completion can use the log.
                std::lock_guard lock(log->mutex);
                log->requests.emplace_back(url, headers.at("Authorization"));
            }
            completion(std::string("rendition-bytes"), std::nullopt);
        },
        [&token] { return token; }, "drive.example.test");
    // The entry id contains characters with a meaning in a query string: & becomes %26, = becomes
    // %3D and the space %20.
    auto item = image("/big.png", 5'000'000, "a&b=c d");
    EXPECT_EQ(loader->thumbnailURL(item),
              "https://drive.example.test/opendocument.do?entryId=a%26b%3Dc%20d&thumbNail=1&w=480&h=480&type=proportional");
    // With three zeros the address has no thumbNail, w or h value, and the type changes from
    // proportional to center.
    auto center = DKThumbnailsLoader::create(nullptr, nullptr, "d.test", 0, 0, 0);
    EXPECT_EQ(center->thumbnailURL(image("/x.png", 2'000'000)), "https://d.test/opendocument.do?entryId=E1&type=center");

    DKOpenFileStrategyThumbnail strategy(
        loader, [&](const std::string& path) -> std::optional<FileSystemItem> {
            if (path == "/big.png")
                return item;
            return std::nullopt;
        },
        nullptr, DKOpenFileStrategyThumbnail::allowedProcesses(), nullptr);
    ASSERT_TRUE(strategy.openFile("/big.png"));
    // The token changes after the open, so the first recorded request carries the old value and
    // the second the new one.
    token = "renewed";
    char buffer[8] = {};
    // "rendition-bytes" has 15 characters. From offset 10 five are left, fewer than the 8 asked
    // for; offset 15 is the end and gives 0.
    EXPECT_EQ(strategy.readFile("/big.png", buffer, sizeof buffer, 10), 5u);
    EXPECT_EQ(std::string(buffer, 5), "bytes");
    EXPECT_EQ(strategy.readFile("/big.png", buffer, sizeof buffer, 15), 0u);
    // The lock is taken after the reads, because the fetch lambda locks the same mutex.
    std::lock_guard lock(log->mutex);
    // One request comes from opening the file and one from each of the two reads, including the
    // read at the end.
    ASSERT_EQ(log->requests.size(), 3u);
    EXPECT_EQ(log->requests[0].second, "OAUTH oauth_token=first,oauth_version=2.0");
    EXPECT_EQ(log->requests[1].second, "OAUTH oauth_token=renewed,oauth_version=2.0");
}

TEST(DKOpenFileStrategyDispatcher, ChoosesTheThumbnailStrategyOnlyForPreviewProcessesOverTheCloud)
{
    auto loader = DKThumbnailsLoader::create(nullptr, nullptr, "d.test");
    auto queue = DispatchQueue::createSerial("com.orvane.test.monitor");
    auto monitor = DaemonConnectionMonitor::create(queue);
    auto item = image("/big.png", 5'000'000);
    DKOpenFileStrategyDispatcher dispatcher;
    dispatcher.registerOpenStrategy(std::make_shared<DKOpenFileStrategyThumbnail>(
        loader, [&](const std::string&) { return std::optional<FileSystemItem>(item); }, monitor,
        DKOpenFileStrategyThumbnail::allowedProcesses(), nullptr));
    // The monitor is still in its initial state here. The last check repeats this query after the
    // state has changed, so the connection alone makes the difference.
    EXPECT_TRUE(dispatcher.openStrategyForFile("/big.png", "/usr/libexec/quicklookd"));
    EXPECT_FALSE(dispatcher.openStrategyForFile("/big.png", "/usr/bin/Finder"));
    monitor->setConnectionState(ConnectionState::vortiqConnected);
    EXPECT_FALSE(dispatcher.openStrategyForFile("/big.png", "/usr/libexec/quicklookd"));
}

// The image loader behind the daemon's thumbnails: at most five downloads at once, the rest queued in
// order; a fetched rendition lands in the disk cache (0600) and is answered from there, a failed one is
// not kept.
TEST(ImageLoader, RunsFiveDownloadsAtOnceAndAnswersFetchedRenditionsFromTheDisk)
{
    TemporaryFolder cache;
    std::mutex mutex;
    // Completions are stored instead of called, so a download stays in progress until the test
    // ends it.
    std::vector<std::pair<std::string, DKThumbnailsLoader::Completion>> started;
    auto images = std::make_shared<ImageLoader>(
        cache.path(), [&](const std::string& url, const std::map<std::string, std::string>& headers, DKThumbnailsLoader::Completion completion) {
            EXPECT_EQ(headers.at("Authorization"), "OAUTH oauth_token=t,oauth_version=2.0");
            std::lock_guard lock(mutex);
            started.emplace_back(url, std::move(completion));
        });
    std::vector<std::optional<std::string>> answers(8);
    std::atomic<int> answered{0};
    auto fetch = images->fetch();
    for (int i = 0; i < 7; ++i)
        fetch("https://d.test/r" + std::to_string(i), {{"Authorization", "OAUTH oauth_token=t,oauth_version=2.0"}},
              [&, i](std::optional<std::string> data, std::optional<Error>) {
                  answers[static_cast<std::size_t>(i)] = data;
                  ++answered;
              });
    // The completion is moved out under the lock but called by the test after the lock is
    // released. Ending a download starts the next one, whose lambda locks the same mutex, so
    // calling it inside would deadlock. Each index can be taken once.
    auto take = [&](std::size_t index) {
        std::lock_guard lock(mutex);
        return std::move(started.at(index).second);
    };
    auto startedCount = [&] {
        std::lock_guard lock(mutex);
        return started.size();
    };
    // Seven were asked for and five have started; r5 and r6 are waiting.
    EXPECT_EQ(startedCount(), ImageLoader::kMaximumConcurrentDownloads);
    take(0)(std::string("zero"), std::nullopt);
    EXPECT_EQ(startedCount(), 6u) << "the first waiting download starts when one ends";
    // A failed download frees its place just as a finished one does, so the seventh starts.
    take(1)(std::nullopt, Error::make(DKThumbnailsLoader::kErrorDomain, 500, "failed"));
    ASSERT_EQ(startedCount(), 7u);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(started[5].first, "https://d.test/r5");
        EXPECT_EQ(started[6].first, "https://d.test/r6");
    }
    // r0 and r1 have ended already; this ends the other five, including the two that had to wait.
    for (std::size_t i = 2; i < 7; ++i)
        take(i)(std::string("rendition ") + std::to_string(i), std::nullopt);
    EXPECT_EQ(answered.load(), 7);
    EXPECT_EQ(answers[0], "zero");
    EXPECT_FALSE(answers[1]);

    auto file = images->cacheFileFor("https://d.test/r0");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(file.parent_path(), cache.path() / "ovd_thumbnails");
    // The mask leaves the permission bits alone, so the comparison demands read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(std::filesystem::exists(images->cacheFileFor("https://d.test/r1"))) << "a failure was cached";
    std::optional<std::string> again;
    fetch("https://d.test/r0", {{"Authorization", "OAUTH oauth_token=t,oauth_version=2.0"}},
          [&](std::optional<std::string> data, std::optional<Error>) { again = data; });
    // The answer is there as soon as fetch returns, and the count of started downloads stays at 7,
    // so it came from the stored file.
    EXPECT_EQ(again, "zero");
    EXPECT_EQ(startedCount(), 7u) << "a cached rendition was downloaded again";
}

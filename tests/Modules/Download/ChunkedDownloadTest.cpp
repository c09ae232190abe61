#include <gtest/gtest.h>

#include <thread>

#include "DownloadTestSupport.h"
#include "Modules/Download/Internal/Coordinators/ChunkedDownloadCoordinator.h"
#include "Platform/Dispatch/DispatchQueue.h"

using namespace download;
using namespace download::testing;

namespace {

constexpr std::int64_t kUnit = 65536;

class ChunkedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("orvane-chunks-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        engine = std::make_shared<FileChunkEngine>(folder);
        makeCoordinator(kUnit);
    }
    void TearDown() override
    {
        for (auto& storage : storages)
            storage->storedChunks();  // let queued stores finish before their folder goes
        std::filesystem::remove_all(folder);
    }

    void makeCoordinator(std::int64_t proposedChunkSize)
    {
        coordinator = ChunkedDownloadCoordinator::create(
            kUnit, std::make_shared<FixedChunkSize>(proposedChunkSize),
            [this](const ChunkedDownloadInfo& info) {
                auto storage = std::make_shared<MergingChunkStorage>(
                    engine, DispatchQueue::createSerial("com.orvane.test.chunks." + info.id), logger);
                storages.push_back(storage);
                infos.push_back(info);
                return storage;
            },
            downloader, logger, metrics, [this] { return "record-" + std::to_string(++ids); });
    }

    Expected<std::string> read(const std::string& path, std::int64_t offset, std::int64_t size)
    {
        Waiter<Expected<std::string>> done;
        coordinator->downloadChunk(path, "entry-1", offset, size, Attributes(fileSize, {}),
                                   [&](Expected<std::string> result) { done.set(std::move(result)); });
        auto result = done.wait();
        EXPECT_TRUE(result.has_value()) << "no completion";
        return result ? *result : makeUnexpected(Error::make("test", -1, "timed out"));
    }

    std::int64_t fileSize = 5 * kUnit + 1000;
    std::string file = makeFileBytes(fileSize);
    std::filesystem::path folder;
    std::shared_ptr<FileChunkEngine> engine;
    std::shared_ptr<FakeChunkDownloader> downloader = std::make_shared<FakeChunkDownloader>(file);
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingMetrics> metrics = std::make_shared<RecordingMetrics>();
    std::shared_ptr<ChunkedDownloadCoordinator> coordinator;
    std::vector<std::shared_ptr<MergingChunkStorage>> storages;
    std::vector<ChunkedDownloadInfo> infos;
    int ids = 0;
};

}  // namespace

TEST_F(ChunkedDownloadTest, FetchesOnlyMissingRunsAndCutsTheExactBytes)
{
    // The worked example: unit 2 is held, so only unit 1 is fetched.
    ASSERT_TRUE(read("/doc.bin", 2 * kUnit, 10));
    downloader->takeRequests();
    auto bytes = read("/doc.bin", 100'000, 50'000);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, file.substr(100'000, 50'000));
    EXPECT_EQ(downloader->takeRequests(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{kUnit, kUnit}}));

    // Units 0 and 3 are held too now? Hold 0 and 3 only in a fresh record, read 0..4: runs 1..2 and 4..4.
    ASSERT_TRUE(read("/other.bin", 0, 1));
    ASSERT_TRUE(read("/other.bin", 3 * kUnit, 1));
    downloader->takeRequests();
    auto whole = read("/other.bin", 0, 5 * kUnit);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, file.substr(0, 5 * kUnit));
    auto requests = downloader->takeRequests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::pair<std::int64_t, std::int64_t>>{{kUnit, 2 * kUnit}, {4 * kUnit, kUnit}}));

    // Fully held: no request, a cache hit, and the chunk counts logged as 0.
    auto again = read("/OTHER.bin", 10, 4 * kUnit);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, file.substr(10, 4 * kUnit));
    EXPECT_TRUE(downloader->takeRequests().empty());
    EXPECT_EQ(logger->lines("Started downloading chunks").back().params["numberOfChunks"], 0);
    EXPECT_GE(metrics->count(DownloadEvent::Kind::chunkCacheHit), 1);
}

TEST_F(ChunkedDownloadTest, ReadsAtTheEndOfTheFile)
{
    auto past = read("/doc.bin", fileSize, 1);
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error().code, ChunkedDownloadError::offsetOutOfRange);
    EXPECT_EQ(past.error().localizedDescription(), "File offset is out of file range");
    EXPECT_TRUE(downloader->takeRequests().empty());

    auto last = read("/doc.bin", fileSize - 1, 100 * kUnit);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, file.substr(static_cast<size_t>(fileSize - 1)));
    auto requests = downloader->takeRequests();
    ASSERT_EQ(requests.size(), 1u);  // one request, and none for units past the end
    EXPECT_EQ(requests[0].first, 5 * kUnit);
}

TEST_F(ChunkedDownloadTest, FailedRunFailsTheReadButKeepsTheOthersChunks)
{
    ASSERT_TRUE(read("/doc.bin", 2 * kUnit, 1));  // hold unit 2: a read of 0..4 makes two runs
    downloader->fail(3 * kUnit, "error");
    auto failed = read("/doc.bin", 0, 5 * kUnit);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "chunk failed at " + std::to_string(3 * kUnit));
    EXPECT_EQ(logger->lines("Failed downloading chunk").size(), 1u);
    EXPECT_EQ(metrics->count(DownloadEvent::Kind::chunkDownloadFailed), 1);

    downloader->takeRequests();
    downloader->fail(3 * kUnit, "none");
    auto retried = read("/doc.bin", 0, 5 * kUnit);
    ASSERT_TRUE(retried.has_value());
    EXPECT_EQ(*retried, file.substr(0, 5 * kUnit));
    EXPECT_EQ(downloader->takeRequests(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{3 * kUnit, 2 * kUnit}}));
}

TEST_F(ChunkedDownloadTest, ShortAnswerInsideTheFileIsAnErrorAndNothingIsCached)
{
    downloader->fail(kUnit, "short");
    auto failed = read("/doc.bin", kUnit, 10);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, ChunkedDownloadError::chunkLengthMismatch);

    downloader->takeRequests();
    downloader->fail(kUnit, "none");
    auto good = read("/doc.bin", kUnit, 10);
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(*good, file.substr(kUnit, 10));
    EXPECT_EQ(downloader->takeRequests().size(), 1u);  // fetched again: the short answer was not kept
}

TEST_F(ChunkedDownloadTest, RecordsAreSharedAcrossLetterCaseAndRenewedByInvalidate)
{
    makeCoordinator(0);  // a proposal below the minimum gives the minimum
    ASSERT_TRUE(read("/Docs/A.bin", 0, 10));
    ASSERT_TRUE(read("/docs/a.BIN", 0, 10));
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].chunkSize, kUnit);
    EXPECT_EQ(downloader->takeRequests().size(), 1u);

    coordinator->invalidate("/DOCS/a.bin", std::nullopt);
    ASSERT_TRUE(read("/docs/a.bin", 0, 10));
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_NE(infos[1].id, infos[0].id);
    EXPECT_EQ(downloader->takeRequests().size(), 1u);
}

TEST_F(ChunkedDownloadTest, HostCallbacksRunWithoutTheCoordinatorsLockSoTheyMayCallBackIn)
{
    // A storage factory that calls back into the coordinator would deadlock if it ran under the lock.
    std::shared_ptr<ChunkedDownloadCoordinator> reentrant;
    std::atomic<int> factoryCalls{0};
    reentrant = ChunkedDownloadCoordinator::create(
        kUnit, std::make_shared<FixedChunkSize>(kUnit),
        [&](const ChunkedDownloadInfo& info) {
            ++factoryCalls;
            reentrant->invalidate("/other.bin", std::nullopt);
            auto storage = std::make_shared<MergingChunkStorage>(
                engine, DispatchQueue::createSerial("com.orvane.test.chunks.reentrant." + info.id), logger);
            storages.push_back(storage);
            return storage;
        },
        downloader, logger, metrics, [this] { return "record-" + std::to_string(++ids); });
    Waiter<Expected<std::string>> done;
    reentrant->downloadChunk("/doc.bin", "entry-1", 0, 10, Attributes(fileSize, {}),
                             [&](Expected<std::string> result) { done.set(std::move(result)); });
    auto result = done.wait();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, file.substr(0, 10));
    EXPECT_EQ(factoryCalls.load(), 1);
    reentrant->invalidate("/doc.bin", std::nullopt);
}

namespace {

// Serves the file on the calling thread, before returning, but only once `parallel` requests have been in
// flight at the same time (a bounded wait; a request left alone fails): shows whether a read's runs are
// fetched at once. Meeting the others is remembered per request, so one that wakes after the others
// already went on still counts as having met them.
class GatedChunkDownloader : public ChunkDownloader {
public:
    explicit GatedChunkDownloader(std::string file) : m_file(std::move(file)) {}
    void download(const std::string&, const std::string&, std::int64_t offset, std::int64_t size,
                  std::function<void(Expected<std::string>)> completion) override
    {
        bool together = false;
        {
            std::unique_lock lock(m_mutex);
            const auto meetingsBefore = m_meetings;
            if (++m_inFlight >= m_parallel) {
                ++m_meetings;
                m_changed.notify_all();
            }
            together = m_changed.wait_for(lock, m_patience, [&] { return m_meetings != meetingsBefore; });
        }
        if (together)
            completion(m_file.substr(static_cast<size_t>(offset), static_cast<size_t>(size)));
        else
            completion(makeUnexpected(Error::make("com.orvane.test", 1, "request was alone")));
        std::lock_guard lock(m_mutex);
        --m_inFlight;
    }
    // How many requests must be in flight together, and how long one waits for the others.
    void requireParallel(int count, std::chrono::milliseconds patience)
    {
        std::lock_guard lock(m_mutex);
        m_parallel = count;
        m_patience = patience;
    }

private:
    std::string m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inFlight = 0;
    std::uint64_t m_meetings = 0;  // times `parallel` requests were in flight together
    int m_parallel = 1;
    std::chrono::milliseconds m_patience{30000};
};

}  // namespace

TEST_F(ChunkedDownloadTest, CompletesWithoutHandOffWhenTheDownloaderAnswersOnTheCallingThread)
{
    // The fake downloader answers before it returns: the read completes on this thread, inside the call.
    std::optional<std::thread::id> completedOn;
    coordinator->downloadChunk("/doc.bin", "entry-1", 1000, 70'000, Attributes(fileSize, {}),
                               [&](Expected<std::string> result) {
                                   EXPECT_EQ(result, file.substr(1000, 70'000));
                                   completedOn = std::this_thread::get_id();
                               });
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    // So does a read the storage holds entirely.
    completedOn.reset();
    coordinator->downloadChunk("/doc.bin", "entry-1", 10, 100, Attributes(fileSize, {}),
                               [&](Expected<std::string> result) {
                                   EXPECT_EQ(result, file.substr(10, 100));
                                   completedOn = std::this_thread::get_id();
                               });
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_EQ(downloader->takeRequests().size(), 1u);

    // An offset past the end still fails on the utility queue, after the call returned.
    Waiter<std::thread::id> rejected;
    coordinator->downloadChunk("/doc.bin", "entry-1", fileSize, 1, Attributes(fileSize, {}),
                               [&](Expected<std::string> result) {
                                   EXPECT_FALSE(result);
                                   rejected.set(std::this_thread::get_id());
                               });
    auto thread = rejected.wait();
    ASSERT_TRUE(thread);
    EXPECT_NE(*thread, std::this_thread::get_id());
}

TEST_F(ChunkedDownloadTest, RunsAreFetchedAtOnceEvenWhenTheDownloaderBlocksItsCaller)
{
    auto gated = std::make_shared<GatedChunkDownloader>(file);
    auto blocking = ChunkedDownloadCoordinator::create(
        kUnit, std::make_shared<FixedChunkSize>(kUnit),
        [this](const ChunkedDownloadInfo& info) {
            auto storage = std::make_shared<MergingChunkStorage>(
                engine, DispatchQueue::createSerial("com.orvane.test.chunks.gated." + info.id), logger);
            storages.push_back(storage);
            return storage;
        },
        gated, logger, metrics, [this] { return "record-" + std::to_string(++ids); });
    auto read = [&](std::int64_t offset, std::int64_t size) {
        Waiter<Expected<std::string>> done;
        blocking->downloadChunk("/doc.bin", "entry-1", offset, size, Attributes(fileSize, {}),
                                [&](Expected<std::string> result) { done.set(std::move(result)); });
        auto result = done.wait(std::chrono::seconds(60));
        return result ? *result : makeUnexpected(Error::make("test", -1, "timed out"));
    };
    ASSERT_TRUE(read(0, 1));
    ASSERT_TRUE(read(3 * kUnit, 1));

    // Units 0 and 3 are held: the runs 1..2 and 4..4 must be in flight together to be answered.
    gated->requireParallel(2, std::chrono::seconds(30));
    auto whole = read(0, 5 * kUnit);
    ASSERT_TRUE(whole) << whole.error().description();
    EXPECT_EQ(*whole, file.substr(0, 5 * kUnit));

    // A failed run still fails the read, wherever its request ran.
    gated->requireParallel(3, std::chrono::milliseconds(200));
    auto alone = read(4 * kUnit + 10, 10);
    EXPECT_TRUE(alone);  // held since the read above
    auto missing = read(5 * kUnit, 10);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "request was alone");
}

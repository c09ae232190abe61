// The upload engine as the daemon's gateway builder wires it (the uploader over the backend dispatcher
// with the lock-token middleware, SHA-512 chunk checksums, the name and header validators, the upload
// data provider, the repositories in a migrated upload database) against the fake cloud: files handed to
// the gateway arrive whole, regular and chunked, and refused names never leave.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "CQRS/CommandHandlerMiddleware.h"
#include "FileSystem/Transfers/Locking/LockTokenBackendDispatcherMiddleware.h"
#include "FileSystem/Transfers/Locking/OVLockingGatewayBuilder.h"
#include "FileSystem/Transfers/Upload/DKUploadChecksumCalculator.h"
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "FileSystem/Transfers/Upload/UploadGatewayBuilder.h"
#include "FileSystem/Transfers/Upload/UploadManager.h"
#include "FileSystem/Volume/Validation/DKFileHeaderValidation.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadWorkers.h"
#include "tests/FileSystem/Transfers/TransfersTestSupport.h"
#include "tests/Upload/UploadTestSupport.h"

using namespace transfers::test;

namespace {

// When armed, holds the next finish of a chunked upload (the end of its attempt, on the thread that ends it)
// until a later chunked start was handled, or a bound passed: the ending thread is slow, as on a machine
// kept busy. The bound is a hundred times the back-off before the test's first retry (at most 10 ms).
class SlowChunkedFinish final : public cqrs::CommandHandlerMiddleware {
public:
    static constexpr auto kHold = std::chrono::seconds(1);

    void arm() { m_armed = true; }
    Status handle(const cqrs::CommandPtr& command, const Next& next) override
    {
        if (command->as<upload::FinishChunkedUploadCommand>() && m_armed.exchange(false)) {
            std::unique_lock lock(m_mutex);
            auto startsBefore = m_starts;
            m_changed.wait_for(lock, kHold, [&] { return m_starts > startsBefore; });
            lock.unlock();
            return next(command);
        }
        auto status = next(command);
        if (command->as<upload::StartChunkedUploadCommand>()) {
            {
                std::lock_guard lock(m_mutex);
                ++m_starts;
            }
            m_changed.notify_all();
        }
        return status;
    }

private:
    std::atomic<bool> m_armed{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_starts = 0;  // chunked starts handled
};

// Stands between the engine and the upload manager and makes two of its threads slow, as on a machine kept
// busy, in a set order: when armed, the first answer of chunk `answering` waits until chunk `underWay`
// reported progress (that chunk is then under way when the attempt fails), and the end of the first
// request of `underWay` that is cancelled waits until that chunk number is sent again (the aborted request
// is still ending when the retry sends it). Each wait is bounded by kHold. The held callbacks run on a
// queue of their own: the manager calls every callback on its session's one thread.
class SlowChunkEndings final : public upload::Uploader {
public:
    static constexpr auto kHold = std::chrono::seconds(5);

    explicit SlowChunkEndings(std::shared_ptr<upload::Uploader> uploader) : m_uploader(std::move(uploader)) {}

    void arm(std::int64_t answering, std::int64_t underWay)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->answering = answering, m_state->underWay = underWay;
    }
    // How many requests of the chunk number ended cancelled.
    int cancelledEndings(std::int64_t number)
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->cancelled[number];
    }

    upload::UploadTaskPtr upload(const upload::ChunkDTO& chunk, const std::optional<std::string>& entryId,
                                 const std::string& cloudPath, const std::optional<std::string>& modificationDate,
                                 std::optional<std::int64_t> fileSize, Progress progress, Success success,
                                 Failure failure) override
    {
        auto state = m_state;
        auto number = chunk.number;
        bool holdsAnswer = false, holdsCancelledEnd = false;
        int sends = 0;
        {
            std::lock_guard lock(state->mutex);
            sends = ++state->sends[number];
            if (state->answering == number) {
                holdsAnswer = true;
                state->answering.reset();
            }
            holdsCancelledEnd = state->underWay == number;
        }
        state->changed.notify_all();
        auto held = [state, queue = m_queue](std::function<bool()> until, std::function<void()> call) {
            queue->async([state, until = std::move(until), call = std::move(call)] {
                {
                    std::unique_lock lock(state->mutex);
                    state->changed.wait_for(lock, kHold, until);
                }
                call();
            });
        };
        Progress watched = [state, number, progress = std::move(progress)](const upload::RequestProgress& value) {
            progress(value);
            if (value.fractionCompleted <= upload::kProgressAccuracy)
                return;
            {
                std::lock_guard lock(state->mutex);
                state->progressed.insert(number);
            }
            state->changed.notify_all();
        };
        auto underWayProgressed = [state] { return state->underWay && state->progressed.count(*state->underWay) > 0; };
        Success answered = [=, success = std::move(success)](const nlohmann::json& json, const std::optional<upload::HttpResponse>& response) {
            if (holdsAnswer)
                held(underWayProgressed, [=] { success(json, response); });
            else
                success(json, response);
        };
        Failure failed = [=, failure = std::move(failure)](const Error& error, const std::optional<upload::HttpResponse>& response) {
            bool holdsEnd = false;
            if (error.code == upload::kCancelledRequestErrorCode) {
                std::lock_guard lock(state->mutex);
                ++state->cancelled[number];
                holdsEnd = holdsCancelledEnd && !state->cancelledEndHeld;
                state->cancelledEndHeld = state->cancelledEndHeld || holdsEnd;
            }
            if (holdsEnd)
                held([state, number, sends] { return state->sends[number] > sends; }, [=] { failure(error, response); });
            else if (holdsAnswer)
                held(underWayProgressed, [=] { failure(error, response); });
            else
                failure(error, response);
        };
        return m_uploader->upload(chunk, entryId, cloudPath, modificationDate, fileSize, std::move(watched),
                                  std::move(answered), std::move(failed));
    }
    upload::UploadTaskPtr upload(const upload::FileDTO& file, const std::string& modificationDate, Progress progress,
                                 Success success, Failure failure) override
    {
        return m_uploader->upload(file, modificationDate, std::move(progress), std::move(success), std::move(failure));
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<std::int64_t> answering;
        std::optional<std::int64_t> underWay;
        bool cancelledEndHeld = false;
        std::map<std::int64_t, int> sends;      // requests started, by chunk number
        std::map<std::int64_t, int> cancelled;  // requests ended cancelled, by chunk number
        std::set<std::int64_t> progressed;      // chunk numbers that reported progress
    };

    const std::shared_ptr<upload::Uploader> m_uploader;
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    const DispatchQueuePtr m_queue = DispatchQueue::createSerial("com.orvane.test.slowChunkEndings");
};

class UploadGatewayWiringTest : public DispatcherFixture {
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_cachePath = m_dir / "Cache";
        auto uploadCachePath = m_dir / "UploadCache";
        std::filesystem::create_directories(m_cachePath);
        std::filesystem::create_directories(uploadCachePath);
        locking::FileLockingEnvironment environment;
        environment.renewalTimerQueue = DispatchQueue::createSerial("com.orvane.test.renewal");
        m_locking = OVLockingGatewayBuilder::lockingGateway("1", m_dispatcher, nullptr, nullptr, nullptr, true, environment,
                                                            locking::Seconds(0));
        m_dispatcher->use(std::make_shared<LockTokenBackendDispatcherMiddleware>(m_locking));
        m_dataProvider = std::make_shared<DKUploadDataProvider>(
            [this](const upload::FileDTO& file, DKUploadDataProvider::EventStatus status) {
                static const std::map<DKUploadDataProvider::EventStatus, std::string> kNames{
                    {DKUploadDataProvider::EventStatus::created, "created"},
                    {DKUploadDataProvider::EventStatus::started, "started"},
                    {DKUploadDataProvider::EventStatus::failed, "failed"},
                    {DKUploadDataProvider::EventStatus::done, "done"}};
                m_events.add(kNames.at(status) + " " + file.path);
            },
            nullptr);
        auto database = UploadDatabaseMigrator::openAndMigrate((m_dir / UploadDatabaseMigrator::kFileName).string());
        ASSERT_TRUE(database) << database.error().message;
        UploadGatewayBuilderParts parts;
        parts.cachePath = m_cachePath.string();
        parts.uploadCachePath = uploadCachePath.string();
        parts.sqlConnection = *database;
        parts.uploadDataProvider = m_dataProvider;
        parts.legacyUploadDataProvider = m_host;
        m_slowChunkEndings = std::make_shared<SlowChunkEndings>(std::make_shared<UploadManager>(m_dispatcher, m_locking));
        parts.uploadManager = m_slowChunkEndings;
        parts.checksumCalculator = std::make_shared<DKUploadChecksumCalculator>();
        parts.uploadFinishedHandler = m_host;
        parts.uploadPresenter = std::make_shared<DKUploadPresenter>(
            [this](const std::string& title, const std::string& body) { m_events.add("told " + title + ": " + body); },
            [this](const std::string& message, const std::string& information) { m_events.add("alert " + message + " " + information); });
        parts.filenameValidation = std::make_shared<DKFilenameValidation>();
        parts.fileHeaderValidation = std::make_shared<DKFileHeaderValidation>(
            [cache = m_cachePath](const std::string& cloudPath) { return cache / std::filesystem::path(cloudPath).relative_path(); },
            nullptr);
        parts.uploadsProgressReporterEngine = m_host;
        parts.cloudConfigurationProvider = std::make_shared<upload::test::ConfigurationProvider>(
            nlohmann::json{{"RecommendedChunkUploadFileSize", 100'000}, {"RecommendedChunkSize", 40'000}});
        parts.fileManager = std::make_shared<upload::test::RealFileManager>();
        parts.logger = m_host;
        parts.eventLogger = m_host;
        parts.connectionMonitor = DaemonConnectionMonitor::create();
        parts.options.readinessDelay = std::chrono::milliseconds(20);
        parts.options.retryDelayScale = 0.01;
        parts.options.commandMiddleware = {m_slowChunkedFinish};
        parts.options.presentationQueue = DispatchQueue::createSerial("com.orvane.test.uploadPresentation");
        m_gateway = UploadGatewayBuilder::uploadGateway(std::move(parts));
    }
    void TearDown() override
    {
        if (m_gateway)
            m_gateway->drainForTesting();
        m_gateway.reset();
        m_slowChunkEndings.reset();  // the upload manager in it keeps the backend's connections open
        m_locking.reset();
        DispatcherFixture::TearDown();
    }
    std::optional<std::string> write(const std::string& cloudPath, const std::string& contents)
    {
        upload::test::writeFile(m_cachePath / cloudPath.substr(1), contents);
        return m_gateway->commander().upload(cloudPath, std::nullopt, std::nullopt);
    }
    // 250,000 bytes (seven chunks of 40,000), each chunk's bytes unlike the others'.
    static std::string chunkedContents(char first, size_t step)
    {
        std::string contents(250'000, '\0');
        for (size_t i = 0; i < contents.size(); ++i)
            contents[i] = static_cast<char>(first + (i * step + i / 40'000) % 26);
        return contents;
    }
    // The cloud answers the first send of the chunk with that number with a 500.
    void refuseChunkOnce(const std::string& number)
    {
        fakecloud::Fault refused;
        refused.method = "POST", refused.path = kBigChunks, refused.status = 500, refused.times = 1;
        refused.requestHeaders = {{"X-Orvane-Chunk-Num", number}};
        m_cloud->addFault(refused);
    }
    // How many of the chunk requests sent the chunk with that number.
    static long sendsOfChunk(const std::vector<fakecloud::RecordedRequest>& chunks, const std::string& number)
    {
        return std::count_if(chunks.begin(), chunks.end(), [&](const auto& chunk) { return chunk.header("X-Orvane-Chunk-Num") == number; });
    }
    static constexpr const char* kBigChunks = "/api/v1/fs-content-chunked/Docs/big.bin";

    std::filesystem::path m_cachePath;
    std::shared_ptr<upload::test::RecordingHost> m_host = std::make_shared<upload::test::RecordingHost>();
    upload::test::Journal m_events;
    std::shared_ptr<DKUploadDataProvider> m_dataProvider;
    std::shared_ptr<OVLockingGateway> m_locking;
    std::unique_ptr<upload::UploadGateway> m_gateway;
    std::shared_ptr<SlowChunkedFinish> m_slowChunkedFinish = std::make_shared<SlowChunkedFinish>();
    std::shared_ptr<SlowChunkEndings> m_slowChunkEndings;
};

}  // namespace

TEST_F(UploadGatewayWiringTest, FilesArriveWholeRegularAndChunked)
{
    std::string big(250'000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + (i * 7) % 26);
    ASSERT_TRUE(write("/Docs/small.txt", "small contents"));
    ASSERT_TRUE(write("/Docs/big.bin", big));
    ASSERT_TRUE(m_events.waitFor("done /Docs/small.txt")) << ::testing::PrintToString(m_events.lines());
    ASSERT_TRUE(m_events.waitFor("done /Docs/big.bin")) << ::testing::PrintToString(m_events.lines());
    EXPECT_EQ(cloudFile("Docs/small.txt"), "small contents");
    EXPECT_EQ(cloudFile("Docs/big.bin"), big);
    EXPECT_EQ(requestsTo("/api/v1/fs-content/Docs/small.txt").size(), 1u);
    // The upload database commits through a write-ahead log (kept beside it while it is open), not a
    // rollback file per commit.
    auto database = m_dir / UploadDatabaseMigrator::kFileName;
    EXPECT_TRUE(std::filesystem::exists(database.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(database.string() + "-journal"));
    auto chunks = requestsTo("/api/v1/fs-content-chunked/Docs/big.bin");
    ASSERT_EQ(chunks.size(), 7u);  // 250,000 bytes in chunks of 40,000
    size_t last = 0;
    for (const auto& chunk : chunks) {
        EXPECT_TRUE(chunk.header("X-Orvane-Chunk-Sha512-Checksum")) << chunk.header("X-Orvane-Chunk-Num").value_or("?");
        last += chunk.header("X-Orvane-Last-Chunk") == "true";
    }
    EXPECT_EQ(last, 1u);
    EXPECT_FALSE(m_dataProvider->isUploadInProgressAtPath("/Docs/big.bin"));
}

// A chunk the cloud refuses once fails that attempt; the retry sends the file again from chunk 1 and it
// arrives whole. Chunk 1 opens each attempt's session, the last chunk goes only after all the others (so
// the failed attempt never sent it), and every request carries the checksum of its bytes.
TEST_F(UploadGatewayWiringTest, AChunkRefusedOnceIsSentAgainAndTheFileArrivesWhole)
{
    const std::string big = chunkedContents('A', 11);
    refuseChunkOnce("3");
    ASSERT_TRUE(write("/Docs/big.bin", big));
    ASSERT_TRUE(m_events.waitFor("done /Docs/big.bin")) << ::testing::PrintToString(m_events.lines());
    EXPECT_EQ(cloudFile("Docs/big.bin"), big);

    auto checksumOf = [](const std::string& bytes) {
        auto stream = DKUploadChecksumCalculator().checksumStream();
        stream->update(bytes.data(), bytes.size());
        return stream->finish();
    };
    auto chunks = requestsTo(kBigChunks);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().header("X-Orvane-Chunk-Num"), "1");
    // The chunks after chunk 1 by the session they name (one per attempt), in the order they arrived.
    int firstChunks = 0;
    std::map<std::string, std::vector<int>> sessions;
    for (const auto& chunk : chunks) {
        int number = std::stoi(chunk.header("X-Orvane-Chunk-Num").value_or("0"));
        EXPECT_EQ(chunk.header("X-Orvane-Chunk-Sha512-Checksum"),
                  checksumOf(big.substr(static_cast<size_t>(number - 1) * 40'000, 40'000)));
        if (number == 1)
            ++firstChunks;
        else
            sessions[chunk.header("X-Orvane-Upload-Id").value_or("")].push_back(number);
    }
    EXPECT_EQ(firstChunks, 2);
    ASSERT_EQ(sessions.size(), 2u) << ::testing::PrintToString(sessions);
    int completed = 0;
    for (const auto& [session, numbers] : sessions) {
        if (std::count(numbers.begin(), numbers.end(), 7) == 0)
            continue;  // the failed attempt never sent its last chunk
        ++completed;
        EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()), (std::set<int>{2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(numbers.size(), 6u) << "each chunk once";
        EXPECT_EQ(numbers.back(), 7);
    }
    EXPECT_EQ(completed, 1);
}

// The same refused chunk while the thread that ends the failed attempt falls behind the retry: the retry
// still gets a chunking worker of its own, and the file arrives whole.
TEST_F(UploadGatewayWiringTest, AChunkRefusedOnceArrivesWholeWhenTheFailedAttemptEndsSlowly)
{
    const std::string big = chunkedContents('a', 13);
    refuseChunkOnce("3");
    m_slowChunkedFinish->arm();
    ASSERT_TRUE(write("/Docs/big.bin", big));
    ASSERT_TRUE(m_events.waitFor("done /Docs/big.bin")) << ::testing::PrintToString(m_events.lines());
    EXPECT_EQ(cloudFile("Docs/big.bin"), big);
    EXPECT_EQ(sendsOfChunk(requestsTo(kBigChunks), "1"), 2);
}

// A chunk refused while another is still being sent fails the attempt, which aborts the chunk under way;
// that request is still ending when the retry sends the same chunk number. The retry's chunk is sent and
// answered all the same (the abort stopped only the failed attempt's request), and the file arrives whole.
TEST_F(UploadGatewayWiringTest, AChunkRefusedWhileAnotherIsSentArrivesWholeWhenTheAbortedRequestEndsSlowly)
{
    const std::string big = chunkedContents('a', 17);
    refuseChunkOnce("3");
    // The failed attempt's chunk 2 gets no answer: it is under way until the failure aborts it.
    fakecloud::Fault unanswered;
    unanswered.method = "POST", unanswered.path = kBigChunks, unanswered.hold = true, unanswered.times = 1;
    unanswered.requestHeaders = {{"X-Orvane-Chunk-Num", "2"}};
    m_cloud->addFault(unanswered);
    m_slowChunkEndings->arm(3, 2);
    ASSERT_TRUE(write("/Docs/big.bin", big));
    ASSERT_TRUE(m_events.waitFor("done /Docs/big.bin")) << ::testing::PrintToString(m_events.lines());
    EXPECT_EQ(cloudFile("Docs/big.bin"), big);
    EXPECT_EQ(m_slowChunkEndings->cancelledEndings(2), 1) << "the abort stops the failed attempt's chunk 2";
    auto chunks = requestsTo(kBigChunks);
    for (const auto* number : {"1", "2"})
        EXPECT_EQ(sendsOfChunk(chunks, number), 2) << "chunk " << number;
}

TEST_F(UploadGatewayWiringTest, ALockedFileIsUploadedWithItsToken)
{
    auto done = std::make_shared<std::promise<bool>>();
    m_locking->lockFile("/Docs/a.txt", nullptr,
                        [done](bool success, std::optional<OVFileLockOwner>, std::optional<Error>) { done->set_value(success); });
    auto future = done->get_future();
    ASSERT_EQ(future.wait_for(kWait), std::future_status::ready);
    ASSERT_TRUE(future.get());
    ASSERT_TRUE(write("/Docs/a.txt", "edited while locked"));
    ASSERT_TRUE(m_events.waitFor("done /Docs/a.txt")) << ::testing::PrintToString(m_events.lines());
    EXPECT_EQ(cloudFile("Docs/a.txt"), "edited while locked");
    auto uploads = requestsTo("/api/v1/fs-content/Docs/a.txt");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].header("X-Orvane-Lock-Token"));
}

TEST_F(UploadGatewayWiringTest, RefusedNamesAndDamagedDocumentsNeverUpload)
{
    write("/Docs/bad:name.txt", "x");
    write("/Docs/trailing.", "x");
    write("/Docs/broken.docx", "not a zip");
    ASSERT_TRUE(write("/Docs/fine.txt", "fine"));
    ASSERT_TRUE(m_events.waitFor("done /Docs/fine.txt"));
    m_gateway->drainForTesting();
    for (const auto& request : m_cloud->requests())
        EXPECT_TRUE(request.path.find("bad") == std::string::npos && request.path.find("trailing") == std::string::npos &&
                    request.path.find("broken") == std::string::npos)
            << request.method << " " << request.path;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/broken.docx"));
}

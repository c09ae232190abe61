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
#include "Upload/UploadCommands.h"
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
        parts.uploadManager = std::make_shared<UploadManager>(m_dispatcher, m_locking);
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
        m_locking.reset();
        DispatcherFixture::TearDown();
    }
    std::optional<std::string> write(const std::string& cloudPath, const std::string& contents)
    {
        upload::test::writeFile(m_cachePath / cloudPath.substr(1), contents);
        return m_gateway->commander().upload(cloudPath, std::nullopt, std::nullopt);
    }

    std::filesystem::path m_cachePath;
    std::shared_ptr<upload::test::RecordingHost> m_host = std::make_shared<upload::test::RecordingHost>();
    upload::test::Journal m_events;
    std::shared_ptr<DKUploadDataProvider> m_dataProvider;
    std::shared_ptr<OVLockingGateway> m_locking;
    std::unique_ptr<upload::UploadGateway> m_gateway;
    std::shared_ptr<SlowChunkedFinish> m_slowChunkedFinish = std::make_shared<SlowChunkedFinish>();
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
    std::string big(250'000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('A' + (i * 11 + i / 40'000) % 26);
    fakecloud::Fault refused;
    refused.method = "POST", refused.path = "/api/v1/fs-content-chunked/Docs/big.bin", refused.status = 500, refused.times = 1;
    refused.requestHeaders = {{"X-Orvane-Chunk-Num", "3"}};
    m_cloud->addFault(refused);
    ASSERT_TRUE(write("/Docs/big.bin", big));
    ASSERT_TRUE(m_events.waitFor("done /Docs/big.bin")) << ::testing::PrintToString(m_events.lines());
    EXPECT_EQ(cloudFile("Docs/big.bin"), big);

    auto checksumOf = [](const std::string& bytes) {
        auto stream = DKUploadChecksumCalculator().checksumStream();
        stream->update(bytes.data(), bytes.size());
        return stream->finish();
    };
    auto chunks = requestsTo("/api/v1/fs-content-chunked/Docs/big.bin");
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
    std::string big(250'000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + (i * 13 + i / 40'000) % 26);
    fakecloud::Fault refused;
    refused.method = "POST", refused.path = "/api/v1/fs-content-chunked/Docs/big.bin", refused.status = 500, refused.times = 1;
    refused.requestHeaders = {{"X-Orvane-Chunk-Num", "3"}};
    m_cloud->addFault(refused);
    m_slowChunkedFinish->arm();
    ASSERT_TRUE(write("/Docs/big.bin", big));
    ASSERT_TRUE(m_events.waitFor("done /Docs/big.bin")) << ::testing::PrintToString(m_events.lines());
    EXPECT_EQ(cloudFile("Docs/big.bin"), big);
    auto chunks = requestsTo("/api/v1/fs-content-chunked/Docs/big.bin");
    EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(),
                            [](const auto& chunk) { return chunk.header("X-Orvane-Chunk-Num") == "1"; }),
              2);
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

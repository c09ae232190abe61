// One drive's transfer engines as the daemon builds them, against the fake cloud over HTTP on 127.0.0.1:
// files handed over by the cloud file system arrive whole (regular, replaced, chunked), a chunked upload
// interrupted by a shutdown resumes after the next build, a lock taken by the file system reaches the
// cloud and its token rides on the file's uploads, the logs go where they belong and hold no secret.
#include <unistd.h>

#include <fstream>
#include <condition_variable>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "Common/Database/SQLiteDatabase.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.h"
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "FileSystem/Transfers/Upload/OrvaneFileUploaderEvent.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/LoggingBackendDispatcherMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/CloudStrategiesSupervisor.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"
#include "Upload/UploadCommands.h"
#include "tests/Upload/UploadTestSupport.h"
#include "tests/FileSystem/Transfers/DaemonTransfers/TransfersTestConfiguration.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kWait = 30s;  // bound of every wait; reached only when a test fails
const std::string kChunkedDocsPath = "/api/v1/fs-content-chunked/Docs/";

std::string bytesOfSize(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed) + i / 997) % 26);
    return bytes;
}

std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records the upload announcements of the event bus as "status path".
class UploaderEventsListener final : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        if (auto uploader = std::dynamic_pointer_cast<const OrvaneFileUploaderEvent>(event))
            journal.add(std::to_string(uploader->status()) + " " + uploader->path());
    }
    upload::test::Journal journal;
};

class DaemonTransfersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-daemon-transfers-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "root/Docs");
        for (const char* folder : {"Cache/Docs", "UploadCache", "Database", "Logs"})
            std::filesystem::create_directories(m_dir / folder);
        std::ofstream(m_dir / "root/Docs/a.txt", std::ios::binary) << "hello world";
        auto cloud = fakecloud::FakeCloud::start({m_dir / "root"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_userInfo->setCloudConfiguration(nlohmann::json{{"RecommendedChunkUploadFileSize", 100'000}, {"RecommendedChunkSize", 40'000}});
    }
    void TearDown() override
    {
        if (m_transfers)
            m_transfers->shutdown();
        m_transfers.reset();
        m_dispatcher.reset();
        m_cloud.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Builds the transfers over a new dispatcher (a new daemon process reuses only the folders).
    void build()
    {
        auto configuration = std::make_shared<BackendConfiguration>(m_cloud->baseURL(),
                                                                    HeaderMap{{"User-Agent", "test"}, {"Authorization", kAccessToken}},
                                                                    BackendType::cloud);
        auto backend = BackendFactory::backend(configuration, {}, m_logger);
        m_dispatcher = std::make_shared<BackendDispatcher>(std::make_unique<CloudStrategiesSupervisor>(backend));
        m_dispatcher->use(std::make_shared<LoggingBackendDispatcherMiddleware>(m_logger));
        auto c = transfersTestConfiguration(m_dir, m_dispatcher, m_monitor, m_downloaded, m_userInfo);
        c.listenersDispatcher = m_bus;
        c.logger = m_logger;
        c.uploadFinished = [this](const std::string& path, const std::string& entryId) {
            {
                std::lock_guard lock(m_mutex);
                m_entryIds[path] = entryId;
            }
            m_finished.add("finished " + path);
        };
        c.uploadOptions.readinessDelay = 20ms;
        c.uploadOptions.retryDelayScale = 0.01;
        c.lockingDebounceTime = 50ms;
        c.uploadOptions.commandMiddleware = m_commandMiddleware;
        c.isFileOpenedByLockingProcess = m_openedByLockingProcess;
        c.cloudFilesInFolder = [this](const std::string& folder) -> std::optional<std::vector<FileSystemItem>> {
            auto body = cloudListing(folder);
            if (!body.is_object())
                return std::nullopt;
            return DaemonTransfers::cloudFilesOfListing(body, folder);
        };
        auto built = DaemonTransfers::build(std::move(c));
        ASSERT_TRUE(built) << built.error().message;
        m_transfers = std::move(*built);
    }
    void handOver(const std::string& cloudPath, const std::string& contents, std::optional<std::string> replacedEntryId = std::nullopt)
    {
        auto local = m_dir / "Cache" / cloudPath.substr(1);
        upload::test::writeFile(local, contents);
        m_transfers->uploading()->uploadFileAtPath(cloudPath, local, replacedEntryId);
    }
    std::string entryIdFinished(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        return m_entryIds[path];
    }
    // The cloud's listing body of a folder (null when it failed).
    nlohmann::json cloudListing(const std::string& folder)
    {
        auto done = std::make_shared<std::promise<nlohmann::json>>();
        m_dispatcher->jsonMetadata(std::make_shared<FolderListingRequest>(folder, false, false, false, std::nullopt),
                                   [done](nlohmann::json body, ResponsePtr) { done->set_value(std::move(body)); },
                                   [done](BackendError, ResponsePtr) { done->set_value(nullptr); });
        auto future = done->get_future();
        EXPECT_EQ(future.wait_for(kWait), std::future_status::ready);
        return future.get();
    }
    // The cloud's listing of /Docs: name -> entry id.
    std::map<std::string, std::string> cloudDocs()
    {
        std::map<std::string, std::string> files;
        auto body = cloudListing("/Docs");
        if (body.is_object())
            for (const auto& file : body.value("files", nlohmann::json::array()))
                files[file.value("name", "")] = file.value("entry_id", "");
        return files;
    }
    std::vector<fakecloud::RecordedRequest> requestsTo(const std::string& path) { return m_cloud->requestsTo(path); }
    std::string logsText()
    {
        std::string text = m_log->text();
        for (const auto& entry : std::filesystem::directory_iterator(m_dir / "Logs"))
            text += readWhole(entry.path());
        return text;
    }

    static constexpr const char* kAccessToken = "OAUTH oauth_token=secret-access-token,oauth_version=2.0";
    std::filesystem::path m_dir;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    std::shared_ptr<DaemonConnectionMonitor> m_monitor = DaemonConnectionMonitor::create(DispatchQueue::createSerial("com.orvane.test.monitor"));
    std::shared_ptr<OrvaneUserInfo> m_userInfo = std::make_shared<OrvaneUserInfo>();
    InMemoryDownloadedFilesDataProvider m_downloaded;
    std::shared_ptr<OVListenersDispatcher> m_bus = OVListenersDispatcher::create();
    std::shared_ptr<BackendDispatcher> m_dispatcher;
    std::unique_ptr<DaemonTransfers> m_transfers;
    upload::test::Journal m_finished;
    std::function<bool(const std::string&)> m_openedByLockingProcess;
    cqrs::CommandHandlerMiddlewareList m_commandMiddleware;  // in front of the engine's commands at build()
    std::mutex m_mutex;
    std::map<std::string, std::string> m_entryIds;
};

}  // namespace

TEST_F(DaemonTransfersTest, FilesHandedOverArriveWholeNewReplacedAndChunked)
{
    auto listener = std::make_shared<UploaderEventsListener>();
    m_bus->addListener(listener, OVEventType::of<OrvaneFileUploaderEvent>());
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    const std::string big = bytesOfSize(250'000, 1);
    auto before = cloudDocs();
    handOver("/Docs/new.txt", "brand new");
    handOver("/Docs/a.txt", "replaced contents", before.at("a.txt"));
    handOver("/Docs/big.bin", big);
    for (const char* path : {"/Docs/new.txt", "/Docs/a.txt", "/Docs/big.bin"})
        ASSERT_TRUE(m_finished.waitFor(std::string("finished ") + path, 1, kWait)) << path;

    EXPECT_EQ(readWhole(m_dir / "root/Docs/new.txt"), "brand new");
    EXPECT_EQ(readWhole(m_dir / "root/Docs/a.txt"), "replaced contents");
    EXPECT_EQ(readWhole(m_dir / "root/Docs/big.bin"), big);
    auto after = cloudDocs();
    EXPECT_EQ(after.size(), 3u) << "one cloud item per file, the replaced one included";
    for (const char* name : {"new.txt", "a.txt", "big.bin"})
        EXPECT_EQ(entryIdFinished(std::string("/Docs/") + name), after[name]) << name;
    EXPECT_NE(after["a.txt"], before["a.txt"]);
    auto replaced = requestsTo("/api/v1/fs-content/Docs/a.txt");
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(requestsTo("/api/v1/fs-content/Docs/big.bin").size(), 0u);
    auto chunks = requestsTo(kChunkedDocsPath + "big.bin");
    ASSERT_EQ(chunks.size(), 7u);  // 250,000 bytes in chunks of 40,000
    EXPECT_FALSE(m_transfers->uploading()->isUploadInProgressAtPath("/Docs/big.bin"));
    // The listing cache heard of each upload: created, started, done.
    for (const char* line : {"0 /Docs/new.txt", "1 /Docs/new.txt", "4 /Docs/new.txt"})
        EXPECT_TRUE(listener->journal.waitFor(line, 1, kWait)) << line;
}

// The engine never stores the preparation of this file (as when the daemon is killed right after the
// close, before the copy was taken): the next build hands the file over again and it arrives.
class DropPreparations final : public cqrs::CommandHandlerMiddleware {
public:
    Status handle(const cqrs::CommandPtr& command, const Next& next) override
    {
        if (command->as<upload::ReportUploadPreparationSuccessCommand>() || command->as<upload::ReportUploadReadyCommand>()) {
            dropped.add("dropped");
            return {};
        }
        return next(command);
    }
    upload::test::Journal dropped;
};

TEST_F(DaemonTransfersTest, AFileHandedOverButNeverPreparedIsHandedOverAgainAtTheNextStart)
{
    auto drop = std::make_shared<DropPreparations>();
    m_commandMiddleware = {drop};
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    handOver("/Docs/late.txt", "closed just before the end");
    ASSERT_TRUE(drop->dropped.waitFor("dropped", 1, kWait));
    m_transfers->shutdown();
    m_transfers.reset();
    EXPECT_TRUE(requestsTo("/api/v1/fs-content/Docs/late.txt").empty());
    auto journal = UploadHandOffJournal::open(m_dir / "Database", nullptr);
    ASSERT_TRUE(journal);
    auto pending = (*journal)->pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].cloudPath, "/Docs/late.txt");
    journal->reset();

    m_commandMiddleware.clear();
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    ASSERT_TRUE(m_finished.waitFor("finished /Docs/late.txt", 1, kWait)) << logsText();
    EXPECT_EQ(readWhole(m_dir / "root/Docs/late.txt"), "closed just before the end");
    EXPECT_EQ(requestsTo("/api/v1/fs-content/Docs/late.txt").size(), 1u);
    // Taken into the engine's store, the file leaves the journal: a third start uploads nothing again.
    m_transfers->shutdown();
    m_transfers.reset();
    auto reopened = UploadHandOffJournal::open(m_dir / "Database", nullptr);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE((*reopened)->pending().empty());
}

TEST_F(DaemonTransfersTest, AChunkedUploadStoppedByShutdownResumesAfterTheNextBuild)
{
    const std::string big = bytesOfSize(1'600'000, 2);  // 40 chunks
    const std::string chunked = kChunkedDocsPath + "big.bin";
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    handOver("/Docs/big.bin", big);
    // Some chunks through, then the service stalls: the daemon is stopped with chunks in flight.
    ASSERT_TRUE(m_cloud->waitForRequestCount(6, kWait));
    m_cloud->addFault({"POST", chunked, 0, 3s});
    EXPECT_TRUE(waitFor([&] { return requestsTo(chunked).size() >= 6; }, kWait)) << "no chunk reached the stall";
    m_transfers->shutdown();
    m_transfers.reset();
    EXPECT_EQ(m_finished.count("finished /Docs/big.bin"), 0u) << "the stall came too late";
    m_cloud->clearFaults();
    const auto sentBefore = requestsTo(chunked).size();

    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    ASSERT_TRUE(m_finished.waitFor("finished /Docs/big.bin", 1, kWait));
    EXPECT_EQ(readWhole(m_dir / "root/Docs/big.bin"), big);
    EXPECT_EQ(cloudDocs().size(), 2u);  // a.txt and big.bin: nothing doubled
    // The session of the first run goes on: chunk 1 was sent once, and the second run did not send the
    // whole file again.
    auto all = requestsTo(chunked);
    std::size_t openings = 0;
    for (const auto& request : all)
        openings += request.header("X-Orvane-Chunk-Num") == "1";
    EXPECT_EQ(openings, 1u);
    EXPECT_LT(all.size() - sentBefore, 40u);
}

// The daemon stops while the cloud has stored an upload whose answer has not come (a held completion):
// the engine still counts it as running and resumes it at the next start. The cloud holds that version
// already: it is not uploaded again, neither a new file nor a replaced one (which would name a version the
// cloud no longer has, answered as a conflict and told to the user as a lock).
TEST_F(DaemonTransfersTest, AnUploadTheCloudHeldAtTheStopIsNotResumedAtTheNextStart)
{
    struct Case {
        const char* path;
        bool replaces;  // a.txt is in the cloud already
    };
    std::size_t round = 0;
    for (const auto& [path, replaces] : {Case{"/Docs/new.txt", false}, Case{"/Docs/a.txt", true}}) {
        SCOPED_TRACE(path);
        ++round;
        const std::string contents = std::string("stored before the stop: ") + path;
        const std::string route = std::string("/api/v1/fs-content") + path;
        build();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(startUploadingAndWait(*m_transfers));
        std::optional<std::string> replaced;
        if (replaces)
            replaced = cloudDocs().at("a.txt");
        m_cloud->addFault({.method = "POST", .path = route, .times = 1, .holdAnswer = true});
        handOver(path, contents, replaced);
        ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait));
        EXPECT_EQ(readWhole(m_dir / "root" / std::string(path).substr(1)), contents);
        m_transfers->shutdown();
        m_transfers.reset();
        m_cloud->releaseHeldRequests();
        EXPECT_EQ(m_finished.count("finished " + std::string(path)), 0u) << "the answer came before the stop";
        const auto sentBefore = requestsTo(route).size();

        build();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(startUploadingAndWait(*m_transfers));
        // A file handed over after the start goes up behind whatever the start resumed.
        handOver("/Docs/after.txt", std::string("after the start of ") + path);
        ASSERT_TRUE(m_finished.waitFor("finished /Docs/after.txt", round, kWait)) << logsText();
        EXPECT_EQ(requestsTo(route).size(), sentBefore) << path << " was uploaded again";
        EXPECT_EQ(readWhole(m_dir / "root" / std::string(path).substr(1)), contents);
        m_transfers->shutdown();
        m_transfers.reset();
    }
}

// Two saves of one size in one second, the second made while the first's answer is held (so both
// replace the same entry), then a stop: at the next start the first is known to be in the cloud (its
// request was sent before the cloud made its file), the second was never sent and goes up over the
// cloud's new entry. The cloud ends with the second save, not with the first.
TEST_F(DaemonTransfersTest, ASecondSaveOfOneSizeInOneSecondQueuedBehindAStoredFirstReachesTheCloudAfterAStop)
{
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    const auto original = cloudDocs().at("a.txt");
    const std::string firstSave = "first save, 1";
    const std::string secondSave = "second save 2";
    ASSERT_EQ(firstSave.size(), secondSave.size());
    m_cloud->addFault({.method = "POST", .path = "/api/v1/fs-content/Docs/a.txt", .times = 1, .holdAnswer = true});
    handOver("/Docs/a.txt", firstSave, original);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait));
    const auto local = m_dir / "Cache/Docs/a.txt";
    const auto firstTime = std::filesystem::last_write_time(local);
    upload::test::writeFile(local, secondSave);
    std::filesystem::last_write_time(local, firstTime);  // the same second
    m_transfers->uploading()->uploadFileAtPath("/Docs/a.txt", local, original);
    // Prepared and queued behind the first.
    auto preparedOfPath = [&] {
        auto prepared = m_transfers->uploadGateway()->repositoryGroup()->preparedUploads()->findAll();
        return prepared ? std::count_if(prepared->begin(), prepared->end(), [](const auto& u) { return u.cloudPath == "/Docs/a.txt"; }) : 0;
    };
    ASSERT_TRUE(waitFor([&] { return preparedOfPath() == 2; }, kWait));
    m_transfers->shutdown();
    m_transfers.reset();
    m_cloud->releaseHeldRequests();
    ASSERT_EQ(readWhole(m_dir / "root/Docs/a.txt"), firstSave);

    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    ASSERT_TRUE(m_finished.waitFor("finished /Docs/a.txt", 1, kWait)) << logsText();
    EXPECT_EQ(readWhole(m_dir / "root/Docs/a.txt"), secondSave);
    EXPECT_EQ(entryIdFinished("/Docs/a.txt"), cloudDocs().at("a.txt"));
    // The first save was not sent again; the second once.
    EXPECT_EQ(requestsTo("/api/v1/fs-content/Docs/a.txt").size(), 2u);
}

TEST_F(DaemonTransfersTest, ALockTakenByTheFileSystemReachesTheCloudAndRidesOnUploadsWithoutBeingLogged)
{
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    auto locking = m_transfers->locking();
    EXPECT_TRUE(locking->isLockingEnabledForPath("/Docs/a.txt"));
    EXPECT_FALSE(locking->isFileLockedByOtherUserWithPath("/Docs/a.txt"));
    locking->lockFileWithPath("/Docs/a.txt");
    // The token is the one the cloud granted.
    std::string token;
    (void)waitFor([&] {
        if (auto held = m_cloud->lockOf("/Docs/a.txt"))
            token = held->token;
        return !token.empty();
    }, kWait);
    ASSERT_FALSE(token.empty());
    // The lock is stored once the service answered; the next upload of the file carries its token.
    auto gateway = m_transfers->lockingGateway();
    ASSERT_TRUE(gateway);
    EXPECT_TRUE(waitFor(
        [&] { return gateway->lockToken("/Docs/a.txt", MissingLockFallback::assumeUnlocked, CacheValidation::skip) == token; },
        kWait));
    auto cloudA = cloudDocs().at("a.txt");
    handOver("/Docs/a.txt", "edited while locked", cloudA);
    ASSERT_TRUE(m_finished.waitFor("finished /Docs/a.txt", 1, kWait));
    auto uploads = requestsTo("/api/v1/fs-content/Docs/a.txt");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].header("X-Orvane-Lock-Token"), token);
    // Another file's upload carries none.
    handOver("/Docs/other.txt", "not locked");
    ASSERT_TRUE(m_finished.waitFor("finished /Docs/other.txt", 1, kWait));
    EXPECT_FALSE(requestsTo("/api/v1/fs-content/Docs/other.txt").at(0).header("X-Orvane-Lock-Token"));

    // Shutting down releases the lock this client held.
    m_transfers->shutdown();
    bool unlocked = false;
    for (const auto& request : requestsTo("/api/v1/fs/Docs/a.txt"))
        unlocked = unlocked || nlohmann::json::parse(request.body, nullptr, false).value("action", "") == "unlock";
    EXPECT_TRUE(unlocked);
    m_logger->flush();
    auto logs = logsText();
    EXPECT_EQ(logs.find(token), std::string::npos);
    EXPECT_EQ(logs.find("secret-access-token"), std::string::npos);
}

TEST_F(DaemonTransfersTest, AFileAnEditorStillHoldsOpenIsLockedAgainAfterItsUpload)
{
    m_openedByLockingProcess = [](const std::string& path) { return path == "/Docs/a.txt"; };
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    handOver("/Docs/a.txt", "saved by the editor", cloudDocs().at("a.txt"));
    handOver("/Docs/closed.txt", "closed after writing");
    ASSERT_TRUE(m_finished.waitFor("finished /Docs/a.txt", 1, kWait));
    ASSERT_TRUE(m_finished.waitFor("finished /Docs/closed.txt", 1, kWait));
    auto lockRequests = [&](const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : requestsTo(path)) {
            auto body = nlohmann::json::parse(request.body, nullptr, false);
            count += body.is_object() && body.value("action", "") == "lock";
        }
        return count;
    };
    EXPECT_TRUE(waitFor([&] { return lockRequests("/api/v1/fs/Docs/a.txt") > 0; }, kWait));
    EXPECT_EQ(lockRequests("/api/v1/fs/Docs/a.txt"), 1u);
    // The daemon releases the lock it took again when it stops.
    m_transfers->shutdown();
    EXPECT_EQ(lockRequests("/api/v1/fs/Docs/closed.txt"), 0u);
    bool unlocked = false;
    for (const auto& request : requestsTo("/api/v1/fs/Docs/a.txt"))
        unlocked = unlocked || nlohmann::json::parse(request.body, nullptr, false).value("action", "") == "unlock";
    EXPECT_TRUE(unlocked);
}

TEST_F(DaemonTransfersTest, TheSetUpLineGoesToTheEventsLogOnlyAndShutdownIsIdempotent)
{
    build();
    ASSERT_FALSE(HasFatalFailure());
    m_transfers->shutdown();
    m_transfers->shutdown();
    const std::string line = "Mounting drive: setting up upload framework.";
    EXPECT_NE(readWhole(m_dir / "Logs/upload_events.log").find(line), std::string::npos);
    EXPECT_EQ(readWhole(m_dir / "Logs/upload_errors.log").find(line), std::string::npos);
    // After shutdown the adapters accept calls and do nothing.
    m_transfers->uploading()->uploadFileAtPath("/Docs/late.txt", m_dir / "Cache/Docs/late.txt", std::nullopt);
    m_transfers->locking()->lockFileWithPath("/Docs/a.txt");
    EXPECT_FALSE(m_transfers->uploading()->isUploadInProgressAtPath("/Docs/late.txt"));
}

// Holds every prepare of an upload in front of the engine until the test lets them go.
class HoldPreparations final : public cqrs::CommandHandlerMiddleware {
public:
    Status handle(const cqrs::CommandPtr& command, const Next& next) override
    {
        if (command->as<upload::PrepareUploadCommand>()) {
            held.add("held");
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(30), [&] { return m_letGo; });
        }
        return next(command);
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_released.notify_all();
    }
    upload::test::Journal held;

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_letGo = false;
};

// A hand-over (the release of a written file) returns once the file is noted durably, also while the
// engine is busy with an earlier one: the engine's command and any copy run off the request thread.
TEST_F(DaemonTransfersTest, AHandOverReturnsOnceNotedWhileTheEngineIsBusy)
{
    auto hold = std::make_shared<HoldPreparations>();
    m_commandMiddleware = {hold};
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    std::atomic<int> returned{0};
    std::vector<std::thread> releases;
    for (const char* path : {"/Docs/first.txt", "/Docs/second.txt"})
        releases.emplace_back([this, path, &returned] {
            handOver(path, std::string("contents of ") + path);
            ++returned;
        });
    const bool bothReturned = waitFor([&] { return returned == 2; }, kWait);
    const bool engineHeld = hold->held.waitFor("held", 1, kWait);
    std::set<std::string> noted;
    if (auto journal = UploadHandOffJournal::open(m_dir / "Database", nullptr))
        for (const auto& entry : (*journal)->pending())
            noted.insert(entry.cloudPath);
    const bool inProgress = m_transfers->uploading()->isUploadInProgressAtPath("/Docs/second.txt");
    hold->letGo();
    for (auto& release : releases)
        release.join();
    EXPECT_TRUE(bothReturned) << "a hand-over waited for the engine";
    EXPECT_TRUE(engineHeld);
    EXPECT_TRUE(noted.contains("/Docs/first.txt") && noted.contains("/Docs/second.txt")) << ::testing::PrintToString(noted);
    EXPECT_TRUE(inProgress);
    for (const char* path : {"/Docs/first.txt", "/Docs/second.txt"}) {
        ASSERT_TRUE(m_finished.waitFor(std::string("finished ") + path, 1, kWait)) << path << logsText();
        EXPECT_EQ(readWhole(m_dir / "root" / std::string(path).substr(1)), std::string("contents of ") + path);
    }
}

// Paths come from the service and the kernel: one that is not plain places no file outside the cache
// folder and starts no upload, whether handed over now or found in the hand-off journal at a start.
TEST_F(DaemonTransfersTest, APathThatIsNotPlainPlacesNothingOutsideTheCache)
{
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    upload::test::writeFile(m_dir / "elsewhere.txt", "outside");
    for (const char* path : {"/Docs/../../escaped.txt", "/../escaped.txt", "/Docs/./escaped.txt"}) {
        SCOPED_TRACE(path);
        m_transfers->uploading()->uploadFileAtPath(path, m_dir / "elsewhere.txt", std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(m_dir / "escaped.txt"));
        EXPECT_FALSE(std::filesystem::exists(m_dir / "Cache" / "escaped.txt"));
        EXPECT_FALSE(std::filesystem::exists(m_dir / "Cache" / "Docs" / "escaped.txt"));
    }
    m_transfers->shutdown();
    EXPECT_TRUE(m_cloud->requestsTo("/api/v1/fs-content/escaped.txt").empty());
    EXPECT_NE(logsText().find("Refused to upload a path that is not plain"), std::string::npos) << logsText();
}

TEST_F(DaemonTransfersTest, UploadNotificationsActOnlyForThisDrive)
{
    build();
    ASSERT_FALSE(HasFatalFailure());
    m_downloaded.setDownloadedFileWithFile({std::nullopt, "E-1", 5, 0}, "/Docs/moved.txt");
    const nlohmann::json paths = {"/Docs/moved.txt"};
    m_transfers->handleUploadNotification("upload_migratedFiles", {{"driveId", "drive-2"}, {"paths", paths}});
    m_transfers->handleUploadNotification("upload_migratedFiles", {{"paths", paths}});
    EXPECT_TRUE(m_downloaded.downloadedFileAtPath("/Docs/moved.txt"));
    m_transfers->handleUploadNotification("upload_migratedFiles", {{"driveId", "drive-1"}, {"paths", paths}});
    EXPECT_FALSE(m_downloaded.downloadedFileAtPath("/Docs/moved.txt"));
    EXPECT_EQ(DaemonTransfers::uploadNotificationNames(),
              (std::vector<std::string>{"upload_retryUpload", "upload_fetchInitialState", "upload_migratedFiles"}));
}

// A file whose upload failed (the connection ended under it) and that is then removed: the removal ends
// the failure in the engine's store, the skipped file and the failed upload item go, so nothing is left
// for a retry to ask for. (A cancel of its uploads alone forgets the versions and keeps both.)
TEST_F(DaemonTransfersTest, TheRemovalOfAFileWhoseUploadFailedEndsTheFailure)
{
    fakecloud::Fault connectionEnds;
    connectionEnds.method = "POST", connectionEnds.path = "/api/v1/fs-content/Docs/victim.txt", connectionEnds.dropConnection = true;
    m_cloud->addFault(connectionEnds);
    build();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    const auto skipped = [&] {
        std::set<std::string> paths;
        auto database = SQLiteDatabase::open((m_dir / "Database" / UploadDatabaseMigrator::kFileName).string(), 0x1 /* read-only */);
        if (!database)
            return paths;
        auto statement = (*database)->prepare("SELECT path FROM SkippedFiles");
        if (!statement)
            return paths;
        auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or(""); });
        if (rows)
            paths.insert(rows->begin(), rows->end());
        return paths;
    };
    handOver("/Docs/victim.txt", "v\n");
    ASSERT_TRUE(waitFor([&] { return skipped().contains("/Docs/victim.txt"); }, kWait)) << logsText();
    EXPECT_TRUE(m_transfers->uploading()->isUploadInProgressAtPath("/Docs/victim.txt"));

    std::filesystem::remove(m_dir / "Cache/Docs/victim.txt");
    m_transfers->uploading()->removeUploadWithPath("/Docs/victim.txt");
    EXPECT_TRUE(waitFor([&] { return !m_transfers->uploading()->isUploadInProgressAtPath("/Docs/victim.txt"); }, kWait));
    EXPECT_TRUE(waitFor([&] { return skipped().empty(); }, kWait)) << "still skipped";
}

// The application's upload notifications as one drive's transfers take them, with the real engine over
// the fake cloud and the application's IPC server: only notifications that carry this drive's id reach
// the engine, "paths" must be an array and its entries that are not text are skipped, "upload_retryUpload"
// sends a refused file again, "upload_migratedFiles" tells the engine before it drops the downloaded-file
// record, and "upload_fetchInitialState" makes the engine report its initial state to the application.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "CQRS/CommandHandlerMiddleware.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/CloudStrategiesSupervisor.h"
#include "Platform/FileSystem/RemoveTree.h"
#include "Upload/UploadCommands.h"
#include "tests/FileSystem/Transfers/DaemonTransfers/TransfersTestConfiguration.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kWait = 30s;  // bound of every wait; reached only when a test fails

// Records the retry and migrate commands the engine receives, as "retry <path>" / "migrate <path>", and
// whether the downloaded-file record of a migrated path was still there when the engine was told.
class RecordingMiddleware final : public cqrs::CommandHandlerMiddleware {
public:
    explicit RecordingMiddleware(InMemoryDownloadedFilesDataProvider& downloaded) : m_downloaded(downloaded) {}
    Status handle(const cqrs::CommandPtr& command, const Next& next) override
    {
        std::string line;
        if (auto retry = command->as<upload::RetryUploadCommand>())
            line = "retry " + retry->path;
        else if (auto migrate = command->as<upload::MigrateFileCommand>())
            line = "migrate " + migrate->path + (m_downloaded.downloadedFileAtPath(migrate->path) ? " (record kept)" : " (record gone)");
        if (!line.empty()) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        }
        return next(command);
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    InMemoryDownloadedFilesDataProvider& m_downloaded;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class UploadNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Short: the application's IPC sockets live in it.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-upn-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_dir = pattern;
        std::filesystem::create_directories(m_dir / "root/Docs");
        for (const char* folder : {"Cache/Docs", "UploadCache", "Database", "Logs", "ipc"})
            std::filesystem::create_directories(m_dir / folder);
        auto cloud = fakecloud::FakeCloud::start({m_dir / "root"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_application = FakeApplicationIPC::start(m_dir / "ipc");
        ASSERT_TRUE(m_application);
        m_client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
            m_application->apiEndpoint(), m_application->notifyEndpoint(), DKIPCTransportConfiguration::client));
        ASSERT_TRUE(m_client->connect());

        auto configuration = std::make_shared<BackendConfiguration>(m_cloud->baseURL(), HeaderMap{{"User-Agent", "test"}, {"Authorization", "OAUTH oauth_token=test"}},
                                                                    BackendType::cloud);
        m_dispatcher = std::make_shared<BackendDispatcher>(std::make_unique<CloudStrategiesSupervisor>(
            BackendFactory::backend(configuration, {}, nullptr)));
        auto c = transfersTestConfiguration(m_dir, m_dispatcher, m_monitor, m_downloaded, m_userInfo);
        c.client = m_client;
        c.uploadOptions.readinessDelay = 20ms;
        c.uploadOptions.retryDelayScale = 0.01;
        c.lockingDebounceTime = 50ms;
        c.uploadOptions.commandMiddleware = {m_recorder};
        auto built = DaemonTransfers::build(std::move(c));
        ASSERT_TRUE(built) << built.error().message;
        m_transfers = std::move(*built);
        ASSERT_TRUE(startUploadingAndWait(*m_transfers));
    }
    void TearDown() override
    {
        if (m_transfers)
            m_transfers->shutdown();
        m_transfers.reset();
        m_dispatcher.reset();
        m_client.reset();
        m_application.reset();
        m_cloud.reset();
        // The upload database may still be closing on one of the transfers' queues: its files come and go.
        (void)removeTree(m_dir);
    }
    void notify(const std::string& name, const nlohmann::json& params) { m_transfers->handleUploadNotification(name, params); }
    std::string cloudFile(const std::string& relative)
    {
        std::ifstream in(m_dir / "root" / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_dir;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::unique_ptr<FakeApplicationIPC> m_application;
    std::shared_ptr<OrvaneDriveClient> m_client;
    std::shared_ptr<DaemonConnectionMonitor> m_monitor = DaemonConnectionMonitor::create(DispatchQueue::createSerial("com.orvane.test.monitor"));
    std::shared_ptr<OrvaneUserInfo> m_userInfo = std::make_shared<OrvaneUserInfo>();
    InMemoryDownloadedFilesDataProvider m_downloaded;
    std::shared_ptr<RecordingMiddleware> m_recorder = std::make_shared<RecordingMiddleware>(m_downloaded);
    std::shared_ptr<BackendDispatcher> m_dispatcher;
    std::unique_ptr<DaemonTransfers> m_transfers;
};

TEST_F(UploadNotificationsTest, OnlyThisDrivesRetriesAndMigrationsReachTheEngineWithTheirTextPathsInOrder)
{
    m_downloaded.setDownloadedFileWithFile({std::nullopt, "E-1", 5, 0}, "/Docs/moved.txt");
    const nlohmann::json paths = {"/Docs/moved.txt"};
    const std::vector<nlohmann::json> ignored = {
        {{"driveId", "drive-2"}, {"paths", paths}},      // another drive's
        {{"paths", paths}},                              // no drive
        {{"driveId", 1}, {"paths", paths}},              // a drive id that is not text
        {{"driveId", "drive-1"}, {"paths", "/Docs/moved.txt"}},  // paths that are not an array
        {{"driveId", "drive-1"}},                        // no paths
        nlohmann::json::array({"drive-1", paths}),       // params that are not an object
    };
    for (const auto& params : ignored) {
        SCOPED_TRACE(params.dump());
        notify("upload_retryUpload", params);
        notify("upload_migratedFiles", params);
        EXPECT_TRUE(m_recorder->take().empty());
        EXPECT_TRUE(m_downloaded.downloadedFileAtPath("/Docs/moved.txt"));
    }
    notify("upload_unknown", {{"driveId", "drive-1"}, {"paths", paths}});
    EXPECT_TRUE(m_recorder->take().empty());

    notify("upload_retryUpload", {{"driveId", "drive-1"}, {"paths", {"/Docs/b.txt", 7, nullptr, {{"path", "/Docs/x"}}, "/Docs/c.txt", "/Docs/a.txt"}}});
    EXPECT_EQ(m_recorder->take(), (std::vector<std::string>{"retry /Docs/b.txt", "retry /Docs/c.txt", "retry /Docs/a.txt"}));

    // The engine is told first; the record goes after.
    notify("upload_migratedFiles", {{"driveId", "drive-1"}, {"paths", {false, "/Docs/moved.txt"}}});
    EXPECT_EQ(m_recorder->take(), (std::vector<std::string>{"migrate /Docs/moved.txt (record kept)"}));
    EXPECT_FALSE(m_downloaded.downloadedFileAtPath("/Docs/moved.txt"));
}

TEST_F(UploadNotificationsTest, ARetryOfThisDriveSendsAFileTheCloudRefusedAgain)
{
    m_cloud->addFault({.method = "POST", .path = "/api/v1/fs-content/Docs/refused.txt", .status = 403, .times = 1});
    std::ofstream(m_dir / "Cache/Docs/refused.txt", std::ios::binary) << "sent twice";
    m_transfers->uploading()->uploadFileAtPath("/Docs/refused.txt", m_dir / "Cache/Docs/refused.txt", std::nullopt);
    auto refusedOnce = [&] {
        for (auto& request : m_cloud->requests())
            if (request.method == "POST" && request.path == "/api/v1/fs-content/Docs/refused.txt")
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(refusedOnce, kWait));
    notify("upload_retryUpload", {{"driveId", "drive-2"}, {"paths", {"/Docs/refused.txt"}}});
    EXPECT_TRUE(m_recorder->take().empty());
    // A retry that meets the refused upload still ending is dropped by the engine: retried until it lands.
    const bool arrived = waitFor(
        [&] {
            notify("upload_retryUpload", {{"driveId", "drive-1"}, {"paths", {"/Docs/refused.txt"}}});
            return waitFor([&] { return cloudFile("Docs/refused.txt") == "sent twice"; }, 500ms);
        },
        kWait);
    EXPECT_TRUE(arrived);
    auto seen = m_recorder->take();
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::string& line) { return line == "retry /Docs/refused.txt"; }));
}

TEST_F(UploadNotificationsTest, FetchingTheInitialStateOfThisDriveReportsItToTheApplicationOnce)
{
    auto initialStates = [](const std::vector<FakeApplicationIPC::Call>& calls) {
        std::vector<nlohmann::json> found;
        for (auto& call : calls)
            if (call.method == "upload_didReceiveInitialProgress")
                found.push_back(call.params);
        return found;
    };
    notify("upload_fetchInitialState", {{"driveId", "drive-2"}});
    notify("upload_fetchInitialState", nlohmann::json::object());
    notify("upload_fetchInitialState", {{"driveId", "drive-1"}});
    ASSERT_TRUE(m_application->waitFor([&](const auto& calls) { return !initialStates(calls).empty(); }, kWait));
    // The client sends its calls in order: an ignored notification's report would have come first.
    auto reports = initialStates(m_application->calls());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value("driveId", ""), "drive-1");
    EXPECT_TRUE(reports[0].contains("recentlyUploaded") && reports[0].contains("skippedFiles")) << reports[0].dump();
}

}  // namespace

// The stand-in engine program (FakeSyncService) as the application's manager drives it, against the fake
// cloud: a subscribed folder below the drive's offline folder follows the cloud minus its exclusions and
// the other way round, an exclusion taking the local copies away; a connected folder syncs both ways; an upload the cloud refuses is a skip with its
// code, and an ignored skip leaves for the unsynced-content folder; a skip that stands is reported once, not at
// every look; nothing moves while sync is off;
// "get_batch_status" answers the batch a notification named; a large file and a download cut short arrive
// whole.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <set>

#include "Modules/Networking/URLLoading/URLSession.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKDesktopSyncNotification.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathStatusUpdateNotificationHandler.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace sync_engine_test;
namespace fs = std::filesystem;

namespace {

constexpr auto kSyncTimeout = 30s;

class Notifications final : public DKDesktopSyncManagerDelegate {
public:
    void desktopSyncManagerDidRecievedNotification(DKDesktopSyncManager&,
                                                   const std::shared_ptr<DKDesktopSyncNotification>& notification) override
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back({notification->method().value_or(""), notification->params()});
    }
    std::vector<std::pair<std::string, nlohmann::json>> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, nlohmann::json>> m_received;
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class SyncEngineStandIn : public ::testing::Test {
protected:
    TemporaryFolder m_folder{"sync-standin"};
    fs::path m_cloudRoot = m_folder.path() / "cloud";
    fs::path m_offline = m_folder.path() / "Orvane Offline" / "Work";
    fs::path m_unsynced = m_folder.path() / "Desktop" / "Orvane Cancelled Uploads" / "Work";
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<DKDesktopSyncManager> m_manager;
    std::shared_ptr<Notifications> m_notifications = std::make_shared<Notifications>();
    std::optional<Drive> m_drive;

    void SetUp() override
    {
        writeFile(m_cloudRoot / "Docs" / "a.txt", "from the cloud");
        writeFile(m_cloudRoot / "Docs" / "Old" / "big.bin", "excluded");
        writeFile(m_cloudRoot / "Other" / "b.txt", "not subscribed");
        fs::create_directories(m_cloudRoot / "Shared");
        fakecloud::Options options;
        options.root = m_cloudRoot;
        options.watchRoot = true;
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        auto lifecycle = standInConfiguration(m_folder.path());
        auto transport = DKIPCTransportConfiguration::configuration(*lifecycle.apiEndpoint, *lifecycle.notifyEndpoint,
                                                                    DKIPCTransportConfiguration::client);
        m_manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(transport, lifecycle);
        m_manager->setDelegate(m_notifications);
        ASSERT_TRUE(m_manager->run());
        m_drive = *Drive::make("Work", "DRIVE-1", (m_folder.path() / "mnt").string(), m_offline.string(), "jo", "acme",
                               m_cloud->baseURL(), "DEVICE-1", "", 7);
        Token token;
        token.accessToken = "T";
        ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->addDrive(*m_drive, token, m_unsynced.string(), ok, fail); }), "ok");
    }
    void TearDown() override
    {
        if (!m_manager)
            return;
        m_manager->terminating();
        (void)m_manager->lifecycleManager()->terminate();
        m_manager->lifecycleManager()->waitUntilEnded(10s);
    }

    // One request to its final answer: "ok", or "failure <code>".
    template <typename Send>
    std::string call(Send send, std::optional<nlohmann::json>* result = nullptr)
    {
        auto answer = std::make_shared<std::promise<std::pair<std::string, std::optional<nlohmann::json>>>>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        send(
            [answer, done](const std::optional<nlohmann::json>& value) {
                if (!done->exchange(true))
                    answer->set_value({"ok", value});
            },
            [answer, done](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
                if (!done->exchange(true))
                    answer->set_value({"failure " + std::to_string(error ? error->code : 0), std::nullopt});
            });
        auto future = answer->get_future();
        if (future.wait_for(20s) != std::future_status::ready)
            return "no answer";
        auto [outcome, value] = future.get();
        if (result)
            *result = value;
        return outcome;
    }
    nlohmann::json skipped()
    {
        std::optional<nlohmann::json> result;
        call([&](auto ok, auto fail) { m_manager->fetchSkippedFilesForDriveId("DRIVE-1", 0, -1, ok, fail); }, &result);
        return result && result->contains("DRIVE-1") ? (*result)["DRIVE-1"] : nlohmann::json();
    }
};

}  // namespace

TEST_F(SyncEngineStandIn, ASubscribedFolderFollowsTheCloudMinusItsExclusionsBothWays)
{
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->excludePaths({"/Docs/Old"}, "DRIVE-1", ok, fail); }), "ok");
    ASSERT_TRUE(waitFor([&] { return readFile(m_offline / "Docs" / "a.txt") == "from the cloud"; }, kSyncTimeout));
    EXPECT_FALSE(fs::exists(m_offline / "Other"));
    // The first batch may have copied it before the exclusion came: the next one takes it away.
    EXPECT_TRUE(waitFor([&] { return !fs::exists(m_offline / "Docs" / "Old" / "big.bin"); }, kSyncTimeout));

    // Local changes reach the cloud; a file gone from the cloud goes here too.
    writeFile(m_offline / "Docs" / "new.txt", "made offline");
    ASSERT_TRUE(waitFor([&] { return readFile(m_cloudRoot / "Docs" / "new.txt") == "made offline"; }, kSyncTimeout));
    fs::remove(m_cloudRoot / "Docs" / "a.txt");
    ASSERT_TRUE(waitFor([&] { return !fs::exists(m_offline / "Docs" / "a.txt"); }, kSyncTimeout));
    EXPECT_TRUE(fs::exists(m_cloudRoot / "Docs" / "new.txt"));

    // A batch that transferred is reported, and its status can be asked for.
    std::optional<int64_t> batch;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& [method, params] : m_notifications->received())
            if (method == "sync_status_update" && params.value("drive_id", "") == "DRIVE-1")
                batch = params.value("batch_id", int64_t(0));
        return batch.has_value();
    }, kSyncTimeout));
    std::optional<nlohmann::json> status;
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->fetchBatchStatusForDriveId("DRIVE-1", *batch, ok, fail); }, &status), "ok");
    EXPECT_EQ(status->value("batch_id", int64_t(-1)), *batch);
    EXPECT_EQ(status->value("status", ""), "success");
}

// An exclusion made once the folder is on the computer takes its local copies away and leaves the cloud's;
// taking it back in brings them again; unsubscribing takes the whole folder's local copies away.
TEST_F(SyncEngineStandIn, ExcludingOrUnsubscribingASyncedFolderRemovesItsLocalCopiesOnly)
{
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, ok, fail); }), "ok");
    ASSERT_TRUE(waitFor([&] { return readFile(m_offline / "Docs" / "Old" / "big.bin") == "excluded"; }, kSyncTimeout));

    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->excludePaths({"/Docs/Old"}, "DRIVE-1", ok, fail); }), "ok");
    ASSERT_TRUE(waitFor([&] { return !fs::exists(m_offline / "Docs" / "Old"); }, kSyncTimeout));
    EXPECT_EQ(readFile(m_offline / "Docs" / "a.txt"), "from the cloud");
    EXPECT_EQ(readFile(m_cloudRoot / "Docs" / "Old" / "big.bin"), "excluded");

    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->includePaths({"/Docs/Old"}, "DRIVE-1", ok, fail); }), "ok");
    ASSERT_TRUE(waitFor([&] { return readFile(m_offline / "Docs" / "Old" / "big.bin") == "excluded"; }, kSyncTimeout));
    EXPECT_EQ(readFile(m_cloudRoot / "Docs" / "Old" / "big.bin"), "excluded");

    // Unsubscribed: the local copies go, the cloud keeps the folder.
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->unsubscribePaths({"/Docs"}, "DRIVE-1", ok, fail); }), "ok");
    ASSERT_TRUE(waitFor([&] { return !fs::exists(m_offline / "Docs"); }, kSyncTimeout));
    EXPECT_EQ(readFile(m_cloudRoot / "Docs" / "a.txt"), "from the cloud");
    EXPECT_EQ(readFile(m_cloudRoot / "Docs" / "Old" / "big.bin"), "excluded");
}

TEST_F(SyncEngineStandIn, AConnectedFolderSyncsBothWays)
{
    auto local = m_folder.path() / "Projects";
    writeFile(local / "plan.txt", "local plan");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) {
        m_manager->addConnectedFolder("DRIVE-1", local.string(), "/Shared", false, ok, fail);
    }), "ok");
    ASSERT_TRUE(waitFor([&] { return readFile(m_cloudRoot / "Shared" / "plan.txt") == "local plan"; }, kSyncTimeout));
    writeFile(m_cloudRoot / "Shared" / "From web" / "notes.txt", "from the web");
    ASSERT_TRUE(waitFor([&] { return readFile(local / "From web" / "notes.txt") == "from the web"; }, kSyncTimeout));
}

TEST_F(SyncEngineStandIn, ARefusedUploadIsASkipAndAnIgnoredSkipMovesToTheUnsyncedContentFolder)
{
    fakecloud::Fault refusal;
    refusal.method = "POST";
    refusal.path = "/api/v1/fs-content/Docs/secret.txt";
    refusal.status = 403;
    m_cloud->addFault(refusal);
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, ok, fail); }), "ok");
    writeFile(m_offline / "Docs" / "secret.txt", "refused");
    ASSERT_TRUE(waitFor([&] { return skipped().size() == 1; }, kSyncTimeout));
    auto skip = skipped()[0];
    EXPECT_EQ(skip.value("path", ""), "/Docs/secret.txt");
    EXPECT_EQ(skip.value("skip_code", 0), 20002);
    EXPECT_GT(skip.value("skip_time", int64_t(0)), 0);
    // The skip's item state reaches the offline service as the engine sends it: a skipped item.
    bool skipDecoded = false;
    EXPECT_TRUE(waitFor([&] {
        for (const auto& [method, params] : m_notifications->received()) {
            if (method != "path_status_update" || !params.contains("paths"))
                continue;
            for (const auto& status : DKOfflineServicePathStatusUpdateNotificationHandler::decodePathStatuses(params["paths"], 0).statuses)
                skipDecoded = skipDecoded || (status.path() == "/Docs/secret.txt" && status.status() == SubscribedPathStatus::itemSkipped);
        }
        return skipDecoded;
    })) << "no path status update named the skipped file";

    // A file of the same name in the unsynced-content folder is never replaced.
    writeFile(m_unsynced / "Docs" / "other.txt", "kept");
    ASSERT_EQ(call([&](auto ok, auto fail) {
        m_manager->ignoreSkippedFiles("DRIVE-1", nlohmann::json::array({{{"path", "/Docs/secret.txt"}, {"location_id", 0}}}), ok, fail);
    }), "ok");
    EXPECT_EQ(readFile(m_unsynced / "Docs" / "secret.txt"), "refused");
    EXPECT_FALSE(fs::exists(m_offline / "Docs" / "secret.txt"));
    EXPECT_EQ(skipped(), nlohmann::json::array());
    EXPECT_FALSE(fs::exists(m_cloudRoot / "Docs" / "secret.txt"));
    bool ignoredReported = false;
    EXPECT_TRUE(waitFor([&] {
        for (const auto& [method, params] : m_notifications->received())
            ignoredReported = ignoredReported || (method == "paths_ignored" && params["paths"] == nlohmann::json::array({"/Docs/secret.txt"}));
        return ignoredReported;
    }));
}

// An offline folder left alone with files the engine skips (the demo's Documents with Plan.txt skipped by
// the control file, and an upload the cloud refuses): each skip is reported by the batch that found it,
// and the looks every second after it, which find the same skips, report nothing. Every report is a
// finished batch, after which the application fetches the skips again and logs each one.
TEST_F(SyncEngineStandIn, StandingSkipsOfAnIdleFolderAreReportedOnce)
{
    ASSERT_TRUE(writeControl(m_folder.path() / "SyncService",
                             {{"add_skips", {{{"drive_id", "DRIVE-1"}, {"path", "/Docs/Plan.txt"}, {"skip_code", 10}}}}}));
    fakecloud::Fault refusal;
    refusal.method = "POST";
    refusal.path = "/api/v1/fs-content/Docs/secret.txt";
    refusal.status = 403;
    m_cloud->addFault(refusal);
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, ok, fail); }), "ok");
    writeFile(m_offline / "Docs" / "secret.txt", "refused");

    // The batch whose report comes once both skips and the folder's download were reported: the later
    // batches find nothing new.
    auto settledBatch = [&]() -> std::optional<int64_t> {
        std::set<std::string> named;
        for (const auto& [method, params] : m_notifications->received()) {
            if (method == "path_status_update" && params.contains("paths") && params["paths"].is_object())
                for (const auto& [path, state] : params["paths"].items())
                    named.insert(path + "=" + state.dump());
            if (method == "sync_status_update" && named.contains("/Docs/a.txt=2") && named.contains("/Docs/Plan.txt=0") &&
                named.contains("/Docs/secret.txt=0"))
                return params.value("batch_id", int64_t(0));
        }
        return std::nullopt;
    };
    std::optional<int64_t> settled;
    ASSERT_TRUE(waitFor([&] { return (settled = settledBatch()).has_value(); }, kSyncTimeout));
    // Three more looks of the engine's: their batches ran (the engine answers their status).
    auto ran = [&](int64_t batch) {
        std::optional<nlohmann::json> status;
        return call([&](auto ok, auto fail) { m_manager->fetchBatchStatusForDriveId("DRIVE-1", batch, ok, fail); }, &status) == "ok" &&
               status && status->value("start_time", "") != "2026-01-01T00:00:00Z";
    };
    ASSERT_TRUE(waitFor([&] { return ran(*settled + 3); }, kSyncTimeout));
    std::vector<int64_t> laterReports;
    for (const auto& [method, params] : m_notifications->received())
        if (method == "sync_status_update" && params.value("batch_id", int64_t(0)) > *settled)
            laterReports.push_back(params.value("batch_id", int64_t(0)));
    EXPECT_EQ(laterReports, std::vector<int64_t>()) << "batches that found the same skips were reported as finished";
    // Both are still skipped.
    auto skips = skipped();
    ASSERT_EQ(skips.size(), 2u) << skips.dump();
}

TEST_F(SyncEngineStandIn, NothingMovesWhileSyncIsOffAndTheHeldBatchRunsWhenItIsBackOn)
{
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->changeSyncAvailability(false, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, ok, fail); }), "ok");
    // Two periodic looks would have copied it by now.
    EXPECT_FALSE(waitFor([&] { return fs::exists(m_offline / "Docs" / "a.txt"); }, 2500ms));
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->changeSyncAvailability(true, ok, fail); }), "ok");
    ASSERT_TRUE(waitFor([&] { return readFile(m_offline / "Docs" / "a.txt") == "from the cloud"; }, kSyncTimeout));
}

TEST_F(SyncEngineStandIn, AControlledSkipAndAFullDiskEndTheBatchAsTold)
{
    ASSERT_TRUE(writeControl(m_folder.path() / "SyncService",
                             {{"disk_full", true}, {"add_skips", {{{"drive_id", "DRIVE-1"}, {"path", "/Docs/held.txt"}, {"skip_code", 20001}}}}}));
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, ok, fail); }), "ok");
    std::string result;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& [method, params] : m_notifications->received())
            if (method == "sync_status_update" && params.contains("end_of_sync_message"))
                result = params["end_of_sync_message"].value("status", "");
        return result == "insufficient_disk_space";
    }, kSyncTimeout)) << result;
    EXPECT_FALSE(fs::exists(m_offline / "Docs" / "a.txt"));
    ASSERT_EQ(skipped().size(), 1u);
    EXPECT_EQ(skipped()[0].value("skip_code", 0), 20001);
}

// Connected to a cloud folder the cloud does not have yet (as the connect action names a new folder after
// the local one, with the trailing "/" the service sends): the folder is made and filled.
TEST_F(SyncEngineStandIn, AConnectedFolderGetsItsNewCloudFolderMade)
{
    auto local = m_folder.path() / "Drafts";
    writeFile(local / "draft.txt", "drafted locally");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) {
        m_manager->addConnectedFolder("DRIVE-1", local.string(), "/Docs/Drafts/", false, ok, fail);
    }), "ok");
    ASSERT_TRUE(waitFor([&] { return readFile(m_cloudRoot / "Docs" / "Drafts" / "draft.txt") == "drafted locally"; }, kSyncTimeout));
}

// A file larger than the client holds in memory for one answer, and one whose first download is cut short,
// both arrive whole: neither is ever kept as a short copy counted as in step with the cloud.
TEST_F(SyncEngineStandIn, AFileLargerThanOneAnswerAndADownloadCutShortArriveWhole)
{
    struct Case {
        const char* name;
        std::size_t bytes;
        bool cutShortOnce;
    };
    const std::vector<Case> cases{
        {"Large.bin", URLSessionConfiguration::kDefaultMaximumInMemoryBodySize + 16 * 1024 * 1024 + 5, false},
        {"Cut.bin", 300 * 1024, true},
    };
    for (const auto& file : cases) {
        std::string content(file.bytes, '\0');
        for (std::size_t index = 0; index < content.size(); ++index)
            content[index] = static_cast<char>((index / 4096 + index) % 251);  // no two ranges alike
        writeFile(m_cloudRoot / "Docs" / file.name, content);
        if (file.cutShortOnce) {
            fakecloud::Fault cut;
            cut.method = "GET";
            cut.path = std::string("/api/v1/fs-content/Docs/") + file.name;
            cut.dropConnection = true;
            cut.times = 1;
            m_cloud->addFault(cut);
        }
    }
    m_cloud->rescan();
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->startSync(*m_drive, ok, fail); }), "ok");
    ASSERT_EQ(call([&](auto ok, auto fail) { m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, ok, fail); }), "ok");
    for (const auto& file : cases) {
        auto local = m_offline / "Docs" / file.name;
        EXPECT_TRUE(waitFor([&] {
            std::error_code error;
            return fs::file_size(local, error) == file.bytes;
        }, kSyncTimeout)) << file.name << ": " << (fs::exists(local) ? fs::file_size(local) : 0) << " bytes here";
        EXPECT_TRUE(readFile(local) == readFile(m_cloudRoot / "Docs" / file.name)) << file.name << ": other bytes than the cloud's";
    }
}

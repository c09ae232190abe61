// Offline and connected folders on the product's main road, with real processes: the fake cloud,
// OrvaneConnect, the real OrvaneDriveFS and its FUSE mount, the stand-in sync engine the application starts,
// and orvanecli. A folder made available offline lands in the drive's sync folder with the cloud's bytes
// and is read through the mount without asking the cloud; an excluded sub-folder leaves the sync folder and
// is served from the cloud; a connected local folder is kept in step both ways.
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Platform/Process/ProcessRunner.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    return !file.fail();
}

class OfflineFoldersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path cloud = world.cloudFolder();
        fs::create_directories(cloud / "Documents" / "Old");
        fs::create_directories(cloud / "Projects" / "Work");
        ASSERT_TRUE(writeFile(cloud / "Documents" / "Plan.txt", "Quarterly plan\n"));
        ASSERT_TRUE(writeFile(cloud / "Documents" / "Old" / "Archive.txt", "archived words"));
        ASSERT_TRUE(world.startCloud());
        world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));  // the windows' run has a display
        auto drive = world.listedDrive(kLabel);
        auto driveId = drive.value("driveId", std::string());
        ASSERT_FALSE(driveId.empty());
        m_syncFolder = world.supportFolder() / ".Sync" / driveId;
        // The stand-in engine copies between the cloud and the computer only for a drive that reached it
        // with the cloud's domain.
        std::string engineDomain;
        ASSERT_TRUE(eventually([&] {
            auto requests = readFile(world.supportFolder() / "SyncService" / "requests.jsonl");
            std::istringstream lines(requests);
            for (std::string line; std::getline(lines, line);) {
                auto request = nlohmann::json::parse(line, nullptr, false);
                if (request.is_object() && request.value("method", "") == "add_drive") {
                    engineDomain = request["params"].value("domain", "");
                    return true;
                }
            }
            return false;
        })) << "the drive never reached the sync engine";
        ASSERT_FALSE(engineDomain.empty()) << "the sync engine got the drive without a domain";
    }
    void TearDown() override
    {
        if (HasFailure()) {
            world.printLogsEnd(60000);
            // What the stand-in engine was asked.
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(world.root(), error); !error && it != fs::recursive_directory_iterator();
                 it.increment(error))
                if (it->path().filename() == "requests.jsonl")
                    std::cerr << "--- " << it->path() << " ---\n" << readFile(it->path()).substr(0, 20000) << "\n";
        }
        auto status = world.quitApplication();
        EXPECT_TRUE(status) << "OrvaneConnect did not end on SIGTERM";
        EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << "a daemon outlived the application";
    }

    OrvaneConnectWorld::ToolRun tool(const std::vector<std::string>& arguments) { return world.runTool(arguments); }
    std::string offlineList() { return tool({"offline", "list"}).output; }
    // Content downloads not made by the sync engine (the daemon's reads).
    std::size_t daemonContentRequests()
    {
        std::size_t count = 0;
        for (const auto& request : world.cloud().requests())
            if (request.method == "GET" && request.path.starts_with("/api/v1/fs-content")
                && request.header("User-Agent").value_or("") != "OrvaneSyncService")
                ++count;
        return count;
    }

    // The cloud reads its folder on disk again (a file a test wrote there directly), then the condition is
    // asked. Read again at every poll: an upload the cloud was still recording may have put back the index
    // it had before an earlier look.
    bool cloudLooksAgainAnd(const std::function<bool()>& condition)
    {
        world.cloud().rescan();
        return condition();
    }

    // The size "connected-folders list" gives the local folder; -1 when it is not listed.
    std::int64_t listedConnectedFolderSize(const fs::path& local)
    {
        auto listing = nlohmann::json::parse(tool({"connected-folders", "list"}).output, nullptr, false);
        std::int64_t size = -1;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.is_object() && node.value("localPath", "") == local.string() && node.contains("size")
                && node.at("size").is_number_integer())
                size = node.at("size").get<std::int64_t>();
            if (node.is_structured())
                for (const auto& child : node)
                    walk(child);
        };
        walk(listing);
        return size;
    }

    // The pids of the stand-in engine's starts, oldest first.
    std::vector<pid_t> engineLaunches()
    {
        std::vector<pid_t> pids;
        std::istringstream lines(readFile(world.supportFolder() / "SyncService" / "launches.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            auto launch = nlohmann::json::parse(line, nullptr, false);
            if (launch.is_object())
                pids.push_back(launch.value("pid", pid_t(0)));
        }
        return pids;
    }

    RealDaemonWorld world;
    fs::path m_syncFolder;
};

}  // namespace

TEST_F(OfflineFoldersEndToEnd, OfflineFolderSyncsIsReadLocallyExcludesIncludesAndUnsyncs)
{
    auto synced = tool({"offline", "sync", kLabel, "/Documents"});
    ASSERT_EQ(synced.status, 0) << synced.output;
    EXPECT_NE(synced.output.find("Successfully subscribed to path"), std::string::npos) << synced.output;
    ASSERT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "Plan.txt") == "Quarterly plan\n"; }))
        << "the sync folder holds no copy";
    ASSERT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "Old" / "Archive.txt") == "archived words"; }));
    ASSERT_TRUE(eventually([&] { return offlineList().find("Synced") != std::string::npos; })) << offlineList();

    // Read through the mount: served from the sync folder, no content request reaches the cloud.
    auto before = daemonContentRequests();
    EXPECT_EQ(readFile(world.mountPoint(kLabel) / "Documents" / "Plan.txt"), "Quarterly plan\n");
    EXPECT_EQ(daemonContentRequests(), before);

    // Written through the mount: it lands in the sync folder and the engine takes it to the cloud.
    ASSERT_TRUE(writeFile(world.mountPoint(kLabel) / "Documents" / "Written.txt", "written through the mount"));
    EXPECT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "Written.txt") == "written through the mount"; }))
        << "the file written through the mount is not in the sync folder";
    EXPECT_TRUE(eventually([&] { return readFile(world.cloudFolder() / "Documents" / "Written.txt") == "written through the mount"; }))
        << "the file written through the mount did not reach the cloud";
    // Changed in the cloud: the engine brings it to the sync folder, and the mount serves the new bytes.
    ASSERT_TRUE(writeFile(world.cloudFolder() / "Documents" / "Plan.txt", "Revised plan, second quarter\n"));
    EXPECT_TRUE(eventually([&] {
        return cloudLooksAgainAnd([&] { return readFile(m_syncFolder / "Documents" / "Plan.txt") == "Revised plan, second quarter\n"; });
    }))
        << "the cloud's change did not reach the sync folder";
    EXPECT_TRUE(eventually([&] {
        return readFile(world.mountPoint(kLabel) / "Documents" / "Plan.txt") == "Revised plan, second quarter\n";
    })) << "the mount does not serve the cloud's change";

    // Refusals, with their texts.
    struct Refusal {
        std::vector<std::string> arguments;
        const char* text;
    };
    for (const auto& [arguments, text] : std::vector<Refusal>{
             {{"offline", "sync", kLabel, "/"}, "/ cannot be subscribed"},
             {{"offline", "sync", kLabel, "/Shared/"}, "/Shared cannot be subscribed"},
             {{"offline", "sync", kLabel, "/Documents"}, "Path is already subscribed"},
             {{"offline", "sync", kLabel, "/Nowhere"}, "Unable to subscribe path that doesn't exist"},
             {{"offline", "include", kLabel, "/Documents/Old"}, "Path is already included"},
             {{"offline", "exclude", kLabel, "/Projects/Work"}, "Cannot exclude unsubscribed path"},
         }) {
        auto run = tool(arguments);
        EXPECT_NE(run.output.find(text), std::string::npos) << arguments.back() << ": " << run.output;
    }

    auto excluded = tool({"offline", "exclude", kLabel, "/Documents/Old"});
    ASSERT_EQ(excluded.status, 0) << excluded.output;
    ASSERT_TRUE(eventually([&] { return !fs::exists(m_syncFolder / "Documents" / "Old"); })) << "the excluded folder stayed";
    ASSERT_TRUE(eventually([&] { return offlineList().find("Partially synced") != std::string::npos; })) << offlineList();
    EXPECT_NE(tool({"offline", "sync", kLabel, "/Documents/Old"}).output.find("Cannot subscribe excluded path"), std::string::npos);
    // The excluded folder is served from the cloud.
    EXPECT_EQ(readFile(world.mountPoint(kLabel) / "Documents" / "Old" / "Archive.txt"), "archived words");

    ASSERT_EQ(tool({"offline", "include", kLabel, "/Documents/Old"}).status, 0);
    ASSERT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "Old" / "Archive.txt") == "archived words"; }));

    auto unsynced = tool({"offline", "unsync", kLabel, "/Documents"});
    ASSERT_EQ(unsynced.status, 0) << unsynced.output;
    ASSERT_TRUE(eventually([&] { return !fs::exists(m_syncFolder / "Documents" / "Plan.txt"); })) << "the local copy stayed";
    ASSERT_TRUE(eventually([&] { return offlineList().find("/Documents") == std::string::npos; })) << offlineList();
    // The cloud keeps its folder.
    EXPECT_EQ(readFile(world.cloudFolder() / "Documents" / "Plan.txt"), "Revised plan, second quarter\n");
    EXPECT_EQ(readFile(world.cloudFolder() / "Documents" / "Written.txt"), "written through the mount");
}

TEST_F(OfflineFoldersEndToEnd, ConnectedFolderKeepsBothSidesInStepAndRemovalKeepsBothCopies)
{
    auto local = world.root() / "home" / "Work";
    fs::create_directories(local);
    ASSERT_TRUE(writeFile(local / "local.txt", "made locally"));
    auto added = tool({"connected-folders", "add", kLabel, local.string(), "/Projects/Work"});
    ASSERT_EQ(added.status, 0) << added.output;
    const auto cloudFolder = world.cloudFolder() / "Projects" / "Work";
    ASSERT_TRUE(eventually([&] { return readFile(cloudFolder / "local.txt") == "made locally"; })) << "the local file did not reach the cloud";
    // Made in the cloud (as through its web site): the fake cloud lists it from its next look at the folder.
    ASSERT_TRUE(writeFile(cloudFolder / "cloud.txt", "made in the cloud"));
    ASSERT_TRUE(eventually([&] { return cloudLooksAgainAnd([&] { return readFile(local / "cloud.txt") == "made in the cloud"; }); }))
        << "the cloud file did not arrive";
    ASSERT_TRUE(eventually([&] { return tool({"connected-folders", "list"}).output.find(local.string()) != std::string::npos; }))
        << tool({"connected-folders", "list"}).output;
    // Listed with the size of the local folder: both files.
    const auto bytes = static_cast<std::int64_t>(std::string("made locally").size() + std::string("made in the cloud").size());
    EXPECT_TRUE(eventually([&] { return listedConnectedFolderSize(local) == bytes; }))
        << tool({"connected-folders", "list"}).output;

    auto removed = tool({"connected-folders", "remove", kLabel, local.string()});
    ASSERT_EQ(removed.status, 0) << removed.output;
    ASSERT_TRUE(eventually([&] { return tool({"connected-folders", "list"}).output.find(local.string()) == std::string::npos; }));
    EXPECT_EQ(readFile(local / "local.txt"), "made locally");
    EXPECT_EQ(readFile(cloudFolder / "local.txt"), "made locally");
}

// What is offline stays offline when the application is restarted and when the engine is ended and started
// again: the list still shows it, and a file made in the cloud afterwards still reaches the sync folder.
TEST_F(OfflineFoldersEndToEnd, SubscriptionsSurviveRestartsOfTheApplicationAndOfTheEngine)
{
    ASSERT_EQ(tool({"offline", "sync", kLabel, "/Documents"}).status, 0);
    ASSERT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "Plan.txt") == "Quarterly plan\n"; }));

    ASSERT_TRUE(world.quitApplication()) << "OrvaneConnect did not end on SIGTERM";
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive again";
    ASSERT_TRUE(eventually([&] { return offlineList().find("/Documents") != std::string::npos; })) << offlineList();
    ASSERT_TRUE(writeFile(world.cloudFolder() / "Documents" / "After restart.txt", "one"));
    world.cloud().rescan();
    ASSERT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "After restart.txt") == "one"; }))
        << "nothing synced after the application's restart";

    // The engine ends as a crash would; the application starts it again.
    auto launches = engineLaunches();
    ASSERT_FALSE(launches.empty());
    ASSERT_GT(launches.back(), 0);
    ASSERT_EQ(::kill(launches.back(), SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return engineLaunches().size() > launches.size(); })) << "the engine was not started again";
    ASSERT_TRUE(writeFile(world.cloudFolder() / "Documents" / "After crash.txt", "two"));
    world.cloud().rescan();
    ASSERT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "After crash.txt") == "two"; }))
        << "nothing synced after the engine's restart";
    EXPECT_NE(offlineList().find("/Documents"), std::string::npos) << offlineList();
}

// Offline and connected-folder commands given while the drive is disconnected are kept and carried out
// once the drive is mounted again.
TEST_F(OfflineFoldersEndToEnd, CommandsGivenWhileTheDriveIsUnmountedRunWhenItMounts)
{
    auto disconnected = tool({"drives", "disconnect", kLabel});
    ASSERT_EQ(disconnected.status, 0) << disconnected.output;
    ASSERT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Disconnected"; }));
    ASSERT_TRUE(eventually([&] { return !world.isMounted(kLabel); })) << "the drive stayed mounted";
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));

    auto local = world.root() / "home" / "Later";
    fs::create_directories(local);
    ASSERT_TRUE(writeFile(local / "queued.txt", "made while unmounted"));
    auto synced = tool({"offline", "sync", kLabel, "/Documents"});
    EXPECT_NE(synced.output.find("Command queued to run when drive is connected"), std::string::npos) << synced.output;
    auto added = tool({"connected-folders", "add", kLabel, local.string(), "/Projects/Work"});
    EXPECT_NE(added.output.find("Command queued to run when drive is connected"), std::string::npos) << added.output;
    // Nothing ran yet.
    EXPECT_FALSE(fs::exists(m_syncFolder / "Documents" / "Plan.txt"));
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Projects" / "Work" / "queued.txt"));

    auto connected = tool({"drives", "connect", kLabel});
    ASSERT_EQ(connected.status, 0) << connected.output;
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive again";
    ASSERT_TRUE(eventually([&] { return readFile(m_syncFolder / "Documents" / "Plan.txt") == "Quarterly plan\n"; }))
        << "the queued sync did not run";
    ASSERT_TRUE(eventually([&] { return offlineList().find("/Documents") != std::string::npos; })) << offlineList();
    ASSERT_TRUE(eventually([&] { return readFile(world.cloudFolder() / "Projects" / "Work" / "queued.txt") == "made while unmounted"; }))
        << "the queued connected folder was not added";
    ASSERT_TRUE(eventually([&] { return tool({"connected-folders", "list"}).output.find(local.string()) != std::string::npos; }))
        << tool({"connected-folders", "list"}).output;

    // The queued sync reached the engine once.
    auto requests = readFile(world.supportFolder() / "SyncService" / "requests.jsonl");
    std::size_t subscriptions = 0;
    std::istringstream lines(requests);
    for (std::string line; std::getline(lines, line);) {
        auto request = nlohmann::json::parse(line, nullptr, false);
        subscriptions += request.is_object() && request.value("method", "") == "subscribe_path";
    }
    EXPECT_EQ(subscriptions, 1u) << requests;
}

namespace {

// The same world with the application's windows, on the display xvfb-run gives (skipped without one).
class OfflineFoldersWithWindowsEndToEnd : public OfflineFoldersEndToEnd {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display: this runs under xvfb-run (ctest -L ui)";
        world.addDisplayWithoutOpenGL();
        OfflineFoldersEndToEnd::SetUp();
    }
    void TearDown() override
    {
        if (client)
            client->close();
        if (!IsSkipped())
            OfflineFoldersEndToEnd::TearDown();
    }

    // One call as the file-manager extension makes it to the application; its reply, or none.
    std::optional<nlohmann::json> callAsTheExtension(const std::string& method, nlohmann::json params)
    {
        if (!client) {
            auto ports = nlohmann::json::parse(readFile(world.supportFolder() / "ipcPorts.json"), nullptr, false);
            client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
                ports.value("api", ""), ports.value("notifications", ""), DKIPCTransportConfiguration::client));
            if (!client->connect())
                return std::nullopt;
        }
        auto reply = std::make_shared<std::promise<std::optional<nlohmann::json>>>();
        auto once = std::make_shared<std::once_flag>();
        client->callMethod(
            method, std::move(params),
            [reply, once](const nlohmann::json& result) { std::call_once(*once, [&] { reply->set_value(result); }); },
            [reply, once](const Error&) { std::call_once(*once, [&] { reply->set_value(std::nullopt); }); });
        auto future = reply->get_future();
        if (future.wait_for(kRealProcessTimeout) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }

    std::shared_ptr<OrvaneDriveClient> client;
};

}  // namespace

// "Connect to Orvane..." of the file manager: the application opens its connected-folder picker, named
// after the local folder; the cloud folder the user picks on the drive receives the local folder (a new
// folder of its name), which the engine then keeps in step.
TEST_F(OfflineFoldersWithWindowsEndToEnd, TheFileManagersConnectActionOpensThePickerAndConnectsThePickedFolder)
{
    auto local = world.root() / "home" / "Drafts";
    fs::create_directories(local);
    ASSERT_TRUE(writeFile(local / "draft.txt", "drafted locally"));
    auto reply = callAsTheExtension("offline_connectFolder", {{"path", local.string()}});
    ASSERT_TRUE(reply.has_value()) << "the application did not answer the extension";
    EXPECT_EQ(*reply, (nlohmann::json{{"status", "ok"}}));

    const std::string message = "Pick an Orvane folder to connect with " + local.string();
    std::string picker;
    ASSERT_TRUE(eventually([&] {
        for (const auto& window : xdotool({"search", "--onlyvisible", "--name", "^Pick an Orvane folder"}))
            if (auto names = xdotool({"getwindowname", window}); !names.empty() && names.front() == message)
                picker = window;
        return !picker.empty();
    })) << "no picker window\n" << world.logs();

    // As a user would: the drive's folder typed into the picker's name field, then Return (a second Return
    // when the first only closed the name completion's list).
    xdotool({"windowfocus", "--sync", picker});
    xdotool({"key", "--clearmodifiers", "ctrl+a"});
    xdotool({"type", "--delay", "20", (world.mountPoint(kLabel) / "Projects").string()});
    for (int press = 0; press < 3 && !xdotool({"search", "--onlyvisible", "--name", "^Pick an Orvane folder"}).empty(); ++press) {
        xdotool({"key", "Return"});
        (void)eventually([&] { return xdotool({"search", "--onlyvisible", "--name", "^Pick an Orvane folder"}).empty(); }, 2s);
    }
    EXPECT_TRUE(xdotool({"search", "--onlyvisible", "--name", "^Pick an Orvane folder"}).empty()) << "the picker stayed open";

    const auto cloudFolder = world.cloudFolder() / "Projects" / "Drafts";
    EXPECT_TRUE(eventually([&] { return readFile(cloudFolder / "draft.txt") == "drafted locally"; }))
        << "the local folder was not connected below the picked folder\n" << tool({"connected-folders", "list"}).output;
    EXPECT_TRUE(eventually([&] { return tool({"connected-folders", "list"}).output.find(local.string()) != std::string::npos; }))
        << tool({"connected-folders", "list"}).output;
}

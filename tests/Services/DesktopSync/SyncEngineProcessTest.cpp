// OrvaneConnect as a real process with the stand-in engine named as its engine: the engine gets its 11
// arguments (its endpoints in the private runtime folder) and the ping; killed, it runs again on the same
// endpoints and the application logs it; quitting the application sends "terminate" and leaves no engine.
// A stored drive reaches the engine at start ("add_drive", then "start_sync" by its mount) and the tool's
// sync switch reaches it too, a switch made while the engine is down once it runs again.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include "App/AppDelegate.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Services/DrivesService/DKDriveSettingsDB.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/support/WaitFor.h"

using namespace orvane_test;
using namespace sync_engine_test;

namespace {

std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == name)
            return it->path();
    }
    return std::nullopt;
}

std::vector<std::string> methods(const std::filesystem::path& appData)
{
    std::vector<std::string> names;
    for (const auto& request : journal(appData))
        names.push_back(request.value("method", ""));
    return names;
}

// Ends the engines the test's application started when the test ends early (each by the pid it recorded).
struct EngineCleanup {
    std::filesystem::path appData;
    ~EngineCleanup()
    {
        for (const auto& launch : launches(appData))
            if (launch.pid > 0 && ::kill(launch.pid, 0) == 0)
                ::kill(launch.pid, SIGKILL);
    }
};

}  // namespace

TEST(SyncEngineProcess, TheApplicationRunsTheEngineRelaunchesItAndEndsItWhenItQuits)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
    auto appData = world.supportFolder() / "SyncService";
    EngineCleanup cleanup{appData};
    ASSERT_TRUE(world.startApplication());

    // The engine keeps its state once it has answered the ping.
    ASSERT_TRUE(waitFor([&] { return !methods(appData).empty() && std::filesystem::exists(appData / "state.json"); },
                        kProcessTimeout))
        << world.applicationOutput();
    auto first = launches(appData);
    ASSERT_EQ(first.size(), 1u);
    const auto& arguments = first[0].arguments;
    ASSERT_EQ(arguments.size(), 11u);
    auto runtime = "ipc://" + (world.root() / "run" / "orvane").string() + "/";
    EXPECT_EQ(arguments[0], "--user_agent");
    EXPECT_TRUE(arguments[1].starts_with("Orvane/")) << arguments[1];
    EXPECT_EQ(arguments[2], "--api_endpoint");
    EXPECT_TRUE(arguments[3].starts_with(runtime) && arguments[3].ends_with("-sync-api")) << arguments[3];
    EXPECT_EQ(arguments[4], "--notify_endpoint");
    EXPECT_TRUE(arguments[5].starts_with(runtime) && arguments[5].ends_with("-sync-notify")) << arguments[5];
    EXPECT_EQ(arguments[6], "--client_id");
    EXPECT_EQ(arguments[7], "0B7D3C1E-5A2F-4E8B-9C6D-1F0A2B3C4D5E");
    EXPECT_EQ(arguments[8], "--appdata_path");
    EXPECT_EQ(arguments[9], appData.string());
    EXPECT_EQ(arguments[10], "");
    EXPECT_EQ(methods(appData)[0], "ping");

    // The settings reach the engine at start (with the loaded drives: none), and again after a change of
    // the preferences (without drives).
    auto settingsRequests = [&] {
        std::vector<nlohmann::json> found;
        for (const auto& request : journal(appData))
            if (request.value("method", "") == "update_settings")
                found.push_back(request["params"]);
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return settingsRequests().size() == 1; }, kProcessTimeout));
    EXPECT_EQ(settingsRequests()[0].value("registered_drives", nlohmann::json()), nlohmann::json::array());
    EXPECT_EQ(settingsRequests()[0]["http_proxy"], nlohmann::json::object());
    auto changed = world.runTool({"settings", "max-bandwidth", "set", "--maxUploadKBps", "50", "--maxDownloadKBps", "0"});
    ASSERT_EQ(changed.status, 0) << changed.output;
    ASSERT_TRUE(waitFor([&] { return settingsRequests().size() == 2; }, kProcessTimeout)) << world.applicationOutput();
    EXPECT_FALSE(settingsRequests()[1].contains("registered_drives")) << settingsRequests()[1];
    EXPECT_EQ(settingsRequests()[1]["max_upload_KBps"], 50) << settingsRequests()[1];

    // Killed, the engine runs again with the same arguments, and the application says so.
    ASSERT_EQ(::kill(first[0].pid, SIGKILL), 0);
    auto before = methods(appData).size();
    ASSERT_TRUE(waitFor([&] { return launches(appData).size() == 2 && methods(appData).size() > before; }, kProcessTimeout))
        << world.applicationOutput();
    auto second = launches(appData)[1];
    EXPECT_EQ(second.arguments, arguments);
    EXPECT_EQ(methods(appData)[before], "ping");  // the relaunched engine is pinged on the same endpoints
    std::optional<std::filesystem::path> log;
    EXPECT_TRUE(waitFor([&] {
        log = findFile(world.root(), "orvane_connect_ui.log");
        return log && readAll(*log).find("Sync Service Task terminated! Running it again.") != std::string::npos;
    }, kProcessTimeout)) << (log ? readAll(*log) : std::string("no log"));
    // Its requests run once the application heard its answer to that ping (until then a quit ends it by
    // SIGTERM, not by "terminate"): a change of the settings reaches it.
    auto changedAgain = world.runTool({"settings", "max-bandwidth", "set", "--maxUploadKBps", "60", "--maxDownloadKBps", "0"});
    ASSERT_EQ(changedAgain.status, 0) << changedAgain.output;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& settings : settingsRequests())
            if (settings.value("max_upload_KBps", 0) == 60)
                return true;
        return false;
    }, kProcessTimeout)) << world.applicationOutput();

    // Quitting asks the engine to quit; no engine is left, nor its sockets.
    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    auto status = world.application.waitForExit(kProcessTimeout);
    ASSERT_TRUE(status) << world.applicationOutput();
    EXPECT_EQ(*status, 0) << world.applicationOutput();
    EXPECT_EQ(methods(appData).back(), "terminate");
    EXPECT_TRUE(waitUntilGone(second.pid, std::chrono::seconds(10)));
    EXPECT_EQ(launches(appData).size(), 2u);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(world.root() / "run" / "orvane", error))
        ADD_FAILURE() << "left behind: " << entry.path();
}

namespace {

constexpr const char* kDriveUUID = "UUID-SYNC-1";
constexpr const char* kAccessToken = "access-sync-1";

// One drive in the sealed drive store, as a launched installation holds it.
bool seedDrive(OrvaneConnectWorld& world)
{
    auto privateFolder = world.supportFolder() / "Private";
    std::filesystem::create_directories(privateFolder / "Storage");
    auto cipher = std::make_shared<OVSimpleDataCipher>(KeychainBackend::makeDefault(privateFolder / "Keychain"), privateFolder);
    DKDriveSettingsDB database(privateFolder / "Storage", "Drives.db", cipher, AppDelegate::kDataCipherKeyText);
    if (!database.openDatabase())
        return false;
    auto drive = Drive::make("Work", kDriveUUID, (world.homeFolder() / "Orvane" / "Work").string(),
                             (world.homeFolder() / "Orvane Offline" / "Work").string(), "jo@acme.test", "acme.orvane.test",
                             "actual.orvane.test", "device-1", "", 7);
    Token token{kDriveUUID, kAccessToken, "acme.orvane.test", "refresh-sync-1", 7, "wg"};
    return database.saveDrive(*drive).has_value() && database.saveToken(token).has_value();
}

std::vector<nlohmann::json> requestsOf(const std::filesystem::path& appData, const std::string& method)
{
    std::vector<nlohmann::json> found;
    for (const auto& request : journal(appData))
        if (request.value("method", "") == method)
            found.push_back(request["params"]);
    return found;
}

}  // namespace

TEST(SyncEngineProcess, AStoredDriveIsAddedAndStartedAndTheToolsSyncSwitchReachesTheEngineAlsoAcrossARelaunch)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    ASSERT_TRUE(seedDrive(world));
    // The desktop is the XDG one: the cancelled-uploads folder (the engine's unsynced content) lies there.
    std::ofstream(world.root() / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
    world.addEnvironment(std::string("ORVANE_DRIVEFS_PROGRAM=") + FAKE_DRIVE_DAEMON_PATH);
    world.addEnvironment("ORVANE_FAKE_DAEMON_MODE=normal");
    world.addEnvironment("ORVANE_FAKE_DAEMON_DIR=" + world.daemonFolder().string());
    auto appData = world.supportFolder() / "SyncService";
    EngineCleanup cleanup{appData};
    ASSERT_TRUE(world.startApplication());

    // The stored drive reaches the engine with its token at start, and its mount starts it there.
    ASSERT_TRUE(waitFor([&] { return !requestsOf(appData, "start_sync").empty(); }, kProcessTimeout))
        << world.applicationOutput();
    auto added = requestsOf(appData, "add_drive");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].value("drive_id", ""), kDriveUUID);
    EXPECT_EQ(added[0].value("user", ""), "jo_acme.test");
    EXPECT_EQ(added[0].value("domain", ""), "actual.orvane.test");
    EXPECT_EQ(added[0].value("offline_path", ""), (world.homeFolder() / "Orvane Offline" / "Work").string());
    EXPECT_EQ(added[0].value("unsynced_content_location", ""),
              (world.homeFolder() / "Schreibtisch" / "Orvane Cancelled Uploads" / "Work").string());
    EXPECT_EQ(added[0].value("oauth_token", ""), "<secret>");  // the stand-in's journal masks it
    EXPECT_EQ(requestsOf(appData, "start_sync")[0].value("drive_id", ""), kDriveUUID);
    auto state = nlohmann::json::parse(readAll(appData / "state.json"), nullptr, false);
    EXPECT_EQ(state["drives"][kDriveUUID].value("oauth_token", ""), kAccessToken) << "the engine got the stored token";
    EXPECT_EQ(world.applicationOutput().find(kAccessToken), std::string::npos);

    // The tool's switch answers as before and reaches the engine.
    auto disabled = world.runTool({"settings", "sync", "disable"});
    EXPECT_EQ(disabled.status, 0);
    EXPECT_NE(disabled.output.find("Successfully disabled sync"), std::string::npos) << disabled.output;
    ASSERT_TRUE(waitFor([&] { return requestsOf(appData, "disable_sync").size() == 1; }, kProcessTimeout));
    EXPECT_NE(world.runTool({"settings", "sync", "show"}).output.find("disabled"), std::string::npos);

    // A switch made while the engine is down reaches it after its relaunch.
    auto first = launches(appData);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(writeControl(appData, {{"exit_at_start", true}}));  // the next start ends at once
    ASSERT_EQ(::kill(first[0].pid, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return launches(appData).size() >= 2; }, kProcessTimeout));
    auto enabled = world.runTool({"settings", "sync", "enable"});
    EXPECT_NE(enabled.output.find("Successfully enabled sync"), std::string::npos) << enabled.output;
    EXPECT_NE(world.runTool({"settings", "sync", "show"}).output.find("enabled"), std::string::npos);
    EXPECT_TRUE(requestsOf(appData, "enable_sync").empty());
    ASSERT_TRUE(writeControl(appData, nlohmann::json::object()));
    // Each start that ended at once doubled the wait before the next one (up to a minute): on a slow
    // machine the engine may come back only after the longest of them.
    ASSERT_TRUE(waitFor([&] { return requestsOf(appData, "enable_sync").size() == 1; }, kProcessTimeout + std::chrono::seconds(60)))
        << world.applicationOutput();
    EXPECT_TRUE(waitFor([&] {
        auto saved = nlohmann::json::parse(readAll(appData / "state.json"), nullptr, false);
        return saved.is_object() && saved.value("sync_enabled", false);
    }, kProcessTimeout));  // the engine keeps its state once it has answered

    // A skip of the engine's is listed as offline, with its reason (a test client calls where the tool
    // has no command).
    ASSERT_TRUE(writeControl(appData, {{"add_skips", {{{"drive_id", kDriveUUID}, {"path", "/Docs/Budget.xlsx"}, {"skip_code", 20001}}}}}));
    auto ports = world.waitForPorts();
    ASSERT_TRUE(ports);
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
        ports->value("api", ""), ports->value("notifications", ""), DKIPCTransportConfiguration::client));
    ASSERT_TRUE(client->connect());
    nlohmann::json listed;
    EXPECT_TRUE(waitFor([&] {
        listed = callAndWait(*client, "cli_list_skipped_files", {{"driveName", "Work"}}).value_or(nlohmann::json());
        return listed.dump().find("Budget.xlsx") != std::string::npos;
    }, kProcessTimeout)) << listed.dump();
    ASSERT_TRUE(listed.contains("payload") && listed["payload"].size() == 1) << listed.dump();
    EXPECT_EQ(listed["payload"][0].value("origin", ""), "offline");
    EXPECT_EQ(listed["payload"][0].value("reason", ""), "Locked file");
    EXPECT_EQ(listed["payload"][0].value("path", ""), "/Docs/Budget.xlsx");
    // Cancelled, the skip goes back to the engine, which takes it off its list; the tool answers only
    // once the engine has, and the skip is listed no more.
    auto ignored = callAndWait(*client, "cli_ignore_skipped_files", {{"driveName", "Work"}, {"path", "/Docs/Budget.xlsx"}})
                       .value_or(nlohmann::json());
    EXPECT_EQ(ignored.value("status", ""), "Successfully moved files") << ignored.dump();
    auto handedBack = requestsOf(appData, "ignore_skip");
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(handedBack[0]["paths"], (nlohmann::json::array({{{"path", "/Docs/Budget.xlsx"}, {"location_id", 0}}})));
    listed = callAndWait(*client, "cli_list_skipped_files", {{"driveName", "Work"}}).value_or(nlohmann::json());
    EXPECT_EQ(listed.dump().find("Budget.xlsx"), std::string::npos) << listed.dump();
    client->close();

    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    auto status = world.application.waitForExit(std::chrono::seconds(90));
    ASSERT_TRUE(status) << world.applicationOutput();
    EXPECT_EQ(*status, 0) << world.applicationOutput();
    EXPECT_EQ(methods(appData).back(), "terminate");
}

// An application that is killed (as a crash) leaves its engine running, in a group of its own; its next
// start ends that engine (named by its pid file) before it starts one, and the world's end ends the last.
TEST(SyncEngineProcess, TheNextStartEndsTheEngineAKilledApplicationLeftAndTheWorldEndsTheLast)
{
    std::filesystem::path appData;
    int second = 0;
    {
        OrvaneConnectWorld world;
        world.seedLaunchedInstallation();
        world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        appData = world.supportFolder() / "SyncService";
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(waitFor([&] { return !methods(appData).empty(); }, kProcessTimeout)) << world.applicationOutput();
        auto first = launches(appData);
        ASSERT_EQ(first.size(), 1u);

        world.application.killGroup();
        EXPECT_EQ(::kill(first[0].pid, 0), 0) << "the engine ended with the killed application's group";
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(waitFor([&] { return launches(appData).size() == 2; }, kProcessTimeout)) << world.applicationOutput();
        EXPECT_TRUE(waitFor([&] { return OrvaneConnectWorld::startTimeOf(first[0].pid).empty(); }, kProcessTimeout))
            << "the stray engine still runs";
        second = launches(appData)[1].pid;
        ASSERT_TRUE(waitFor([&] {
            auto pidFile = readAll(world.supportFolder() / "SyncService.pid");
            return pidFile.starts_with(std::to_string(second) + " ");
        }, kProcessTimeout)) << "the pid file names the second engine";
        EXPECT_EQ(::kill(second, 0), 0);
        // The world goes as a failed test leaves it: the application killed, nothing quit.
    }
    // Gone when the world's end returns (a zombie waiting for init to reap it counts as gone).
    EXPECT_TRUE(OrvaneConnectWorld::startTimeOf(second).empty()) << "the engine outlived the world";
    if (second > 0 && !OrvaneConnectWorld::startTimeOf(second).empty())
        ::kill(second, SIGKILL);
}

// Remote management with real processes: the fake cloud over TLS, the stand-in sync engine, OrvaneConnect
// with the real OrvaneDriveFS and a real mount, and the command-line tool. The application polls device
// actions every second. The configuration is fetched from the sync endpoint and answered to the other
// processes; a remote wipe meant for this device runs its whole recipe against those processes; a log
// pull uploads the logs and confirms on the sync endpoint. The configuration's event switch opens and
// closes the daemon's event socket, and the stored configuration outlives a restart.
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";

// The sync engine's journal: one request a line.
std::vector<nlohmann::json> engineRequests(const fs::path& appData)
{
    std::vector<nlohmann::json> requests;
    std::ifstream journal(appData / "requests.jsonl");
    std::string line;
    while (std::getline(journal, line)) {
        auto request = nlohmann::json::parse(line, nullptr, false);
        if (request.is_object())
            requests.push_back(request);
    }
    return requests;
}

std::vector<std::string> engineMethods(const fs::path& appData)
{
    std::vector<std::string> methods;
    for (const auto& request : engineRequests(appData))
        methods.push_back(request.value("method", ""));
    return methods;
}

nlohmann::json entry(const std::string& actionId, const std::string& actionName, const std::string& deviceId, std::int64_t uid)
{
    return {{"deviceAction", {{"actionId", actionId}, {"actionName", actionName}, {"deviceId", deviceId}, {"uid", uid},
                              {"workgroupId", "wg-1"}, {"urgent", true}}},
            {"userNameWorkgroupNamePair", {{"userName", RealDaemonWorld::kUser}, {"workgroupName", "127"}}}};
}

class RemoteManagementEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        ASSERT_TRUE(m_world.startCloud());
        m_world.cloud().setCloudConfiguration(fakecloud::FakeCloud::demoCloudConfiguration());
        fs::create_directories(m_world.supportFolder());
        ASSERT_TRUE(PropertyList::writeFile(m_world.supportFolder() / "externalPreferences.plist",
                                            {{"RemoteActionPollingInterval", 1}}, PropertyList::Format::xml));
        ASSERT_TRUE(m_world.startApplication());
        ASSERT_TRUE(m_world.addDrive(kLabel));
        ASSERT_TRUE(m_world.waitForMountedDaemon(kLabel)) << m_world.logs();
        ASSERT_TRUE(eventually([&] { return !(m_deviceId = polledDevice(0)).empty(); })) << m_world.logs();
    }

    // The application quits cleanly, which ends its daemons and its sync engine; an engine it left behind
    // is ended here.
    void TearDown() override
    {
        (void)m_world.quitApplication();
        (void)m_world.everyDaemonEnded(kRealProcessTimeout);
        std::ifstream launches(m_engineData / "launches.jsonl");
        std::error_code error;
        const auto program = fs::canonical(FAKE_SYNC_SERVICE_PATH, error);
        for (std::string line; std::getline(launches, line);) {
            auto launch = nlohmann::json::parse(line, nullptr, false);
            pid_t pid = launch.is_object() ? launch.value("pid", pid_t(0)) : 0;
            if (pid > 0 && fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program && !error) {
                ::kill(pid, SIGKILL);
                (void)waitUntilGone(pid, std::chrono::seconds(10));
            }
        }
    }

    // The device id the application polls the actions of: the segment of its first list request from
    // the cloud's request number `from` on ("" before there is one).
    std::string polledDevice(std::size_t from)
    {
        static const std::string kPrefix = "/rest/public/1.0/devicetracking/";
        auto requests = m_world.cloud().requests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            const auto& request = requests[i];
            if (request.method == "GET" && request.path.starts_with(kPrefix) && request.path.ends_with("/action"))
                return request.path.substr(kPrefix.size(), request.path.size() - kPrefix.size() - 7);
        }
        return "";
    }

    // The application's answer to the other processes' configuration call (none when it fails).
    std::optional<nlohmann::json> loadedConfigurations()
    {
        std::ifstream stream(m_world.supportFolder() / "ipcPorts.json");
        auto ports = nlohmann::json::parse(stream, nullptr, false);
        if (!ports.is_object())
            return std::nullopt;
        auto client = SyncIPCClient::connect(ports.value("api", ""), ports.value("notifications", ""));
        auto answer = client ? client->call("cloud_configurations_load_configurations") : std::nullopt;
        if (!answer || !answer->succeeded)
            return std::nullopt;
        return answer->document;
    }

    // The daemons' log lines that applied a configuration update with the event switch so.
    std::size_t appliedUpdates(bool redEnabled)
    {
        // The configuration is a JSON object within the line, its quotes perhaps escaped.
        static const std::regex kOn(R"(redEnabled\\?"\s*:\s*true)"), kOff(R"(redEnabled\\?"\s*:\s*false)");
        std::istringstream lines(m_world.logs());
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find("Cloud configuration update") != std::string::npos &&
                std::regex_search(line, redEnabled ? kOn : kOff))
                ++count;
        return count;
    }

    std::size_t foldersEntered()
    {
        auto logs = m_world.logs();
        std::size_t count = 0;
        for (auto at = logs.find("User entered folder."); at != std::string::npos; at = logs.find("User entered folder.", at + 1))
            ++count;
        return count;
    }

    // The look-up the file manager makes when it shows a folder of the drive: the daemon follows the
    // folder's cloud events from then on.
    void showFolder(const std::string& name)
    {
        struct stat status {};
        (void)::stat((m_world.mountPoint(kLabel) / ("#start-observing-" + name)).c_str(), &status);
    }

    std::vector<fakecloud::RecordedRequest> wipeConfirmations(const std::string& actionId)
    {
        return m_world.cloud().requestsTo("/rest/public/1.0/devicetracking/" + m_deviceId + "/action/remotewipe/" + actionId,
                                          "POST");
    }

    RealDaemonWorld m_world;
    std::string m_deviceId;
    fs::path m_engineData = m_world.supportFolder() / "SyncService";
};

TEST_F(RemoteManagementEndToEnd, ConfigurationIsFetchedAndAnsweredToTheOtherProcesses)
{
    ASSERT_TRUE(eventually([&] { return !m_world.cloud().requestsTo("/v5/settings-zd", "GET").empty(); })) << m_world.logs();
    std::ifstream stream(m_world.supportFolder() / "ipcPorts.json");
    auto ports = nlohmann::json::parse(stream, nullptr, false);
    ASSERT_TRUE(ports.is_object()) << m_world.logs();
    auto client = SyncIPCClient::connect(ports.value("api", ""), ports.value("notifications", ""));
    ASSERT_TRUE(client);
    nlohmann::json expected = {{m_world.domain(), {{"7", fakecloud::FakeCloud::demoCloudConfiguration()}}}};
    std::optional<SyncIPCClient::Answer> answer;
    ASSERT_TRUE(eventually([&] {
        answer = client->call("cloud_configurations_load_configurations");
        return answer && answer->succeeded && answer->document == expected;
    })) << (answer ? answer->document.dump() : std::string("no answer")) << "\n" << m_world.logs();
}

TEST_F(RemoteManagementEndToEnd, RemoteWipeStopsUnmountsRemovesAndConfirms)
{
    // What the drive keeps on this computer: its metadata database folder, upload area and cache.
    const std::string driveId = m_world.listedDrive(kLabel).value("driveId", "");
    ASSERT_FALSE(driveId.empty());
    const auto support = m_world.supportFolder();
    auto localFolders = [&] {
        std::vector<fs::path> found;
        for (const auto& folder : {support / "data" / driveId, support / ".UploadCache" / driveId, support / "Logs" / "OrvaneFS" / driveId})
            if (fs::exists(folder))
                found.push_back(folder);
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(support / ".Cache", error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            if (it->path().filename() == driveId)
                found.push_back(it->path());
        return found;
    };
    ASSERT_TRUE(eventually([&] { return localFolders().size() >= 3; })) << "the drive's local folders were not made";
    // Another device's entry comes first and does nothing.
    m_world.cloud().setRemoteActions(m_deviceId, nlohmann::json::array({entry("w-other", "remotewipe", "other-device", 7),
                                                                         entry("w-1", "remotewipe", m_deviceId, 7)}));
    ASSERT_TRUE(eventually([&] { return wipeConfirmations("w-1").size() == 2; })) << m_world.logs();
    auto confirmations = wipeConfirmations("w-1");
    EXPECT_EQ(nlohmann::json::parse(confirmations[0].body)["wipeStatus"], "ACK");
    EXPECT_EQ(nlohmann::json::parse(confirmations[1].body)["wipeStatus"], "SUCCESS");
    EXPECT_TRUE(wipeConfirmations("w-other").empty());

    auto methods = engineMethods(m_engineData);
    auto stop = std::find(methods.begin(), methods.end(), "stop_sync");
    auto remove = std::find(stop, methods.end(), "remove_drive");
    ASSERT_NE(stop, methods.end());
    ASSERT_NE(remove, methods.end());
    auto requests = engineRequests(m_engineData);
    EXPECT_EQ(requests[remove - methods.begin()]["params"].value("wipe", false), true);

    EXPECT_FALSE(m_world.isMounted(kLabel));
    EXPECT_TRUE(m_world.everyDaemonEnded(kRealProcessTimeout));
    EXPECT_TRUE(m_world.listedDrive(kLabel).empty());
    // Its local data went with it.
    std::vector<fs::path> left;
    EXPECT_TRUE(eventually([&] { return (left = localFolders()).empty(); })) << left.front();
    // The removal revokes the drive's token at the service (user 7 of the fake cloud, this device).
    EXPECT_TRUE(eventually([&] {
        return !m_world.cloud().requestsTo("/rest/public/1.0/devices/user/7/device/" + m_deviceId, "DELETE").empty();
    })) << m_world.logs();

    // Nothing is left stored.
    auto stored = DKKeyedArchiving().unarchiveObjectWithFile(m_world.supportFolder() / "Private/Storage/Actions.dat",
                                                             KeyedArchiveClasses{});
    ASSERT_TRUE(stored) << stored.error().message;
    ASSERT_TRUE(stored->arrayValue());
    EXPECT_TRUE(stored->arrayValue()->empty());

    // The drive is added again: the copy of the wipe that the service still lists does nothing more.
    const auto requestsBefore = m_world.cloud().requests().size();
    ASSERT_TRUE(m_world.addDrive(kLabel));
    ASSERT_TRUE(m_world.waitForMountedDaemon(kLabel)) << m_world.logs();
    std::string deviceId;
    ASSERT_TRUE(eventually([&] { return !(deviceId = polledDevice(requestsBefore)).empty(); })) << m_world.logs();
    m_world.cloud().setRemoteActions(deviceId, nlohmann::json::array({entry("w-1", "remotewipe", deviceId, 7)}));
    const auto lists = [&] {
        return m_world.cloud().requestsTo("/rest/public/1.0/devicetracking/" + deviceId + "/action", "GET").size();
    };
    const auto listedBefore = lists();
    ASSERT_TRUE(eventually([&] { return lists() >= listedBefore + 2; })) << m_world.logs();
    EXPECT_TRUE(m_world.cloud().requestsTo("/rest/public/1.0/devicetracking/" + deviceId + "/action/remotewipe/w-1", "POST").size() ==
                (deviceId == m_deviceId ? 2u : 0u));
    EXPECT_TRUE(m_world.isMounted(kLabel));
    EXPECT_FALSE(m_world.listedDrive(kLabel).empty());
}

TEST_F(RemoteManagementEndToEnd, LogPullPreparesUploadsAndConfirms)
{
    m_world.cloud().setRemoteActions(m_deviceId, nlohmann::json::array({entry("lp-1", "pullClientLogs", m_deviceId, 7)}));
    ASSERT_TRUE(eventually([&] { return !m_world.cloud().requestsTo("/v5/email_to_support", "POST").empty(); })) << m_world.logs();
    auto methods = engineMethods(m_engineData);
    EXPECT_NE(std::find(methods.begin(), methods.end(), "prepare_logs"), methods.end());
    auto uploads = m_world.cloud().requestsTo("/uploadClientLog", "POST");
    ASSERT_FALSE(uploads.empty());
    EXPECT_NE(uploads.front().body.find("PK\x03\x04"), std::string::npos) << "the logs do not travel as a zip";
    auto form = m_world.cloud().requestsTo("/v5/email_to_support", "POST").front().body;
    EXPECT_NE(form.find("message=Remote_log_pull"), std::string::npos);
    EXPECT_NE(form.find("actionId=lp-1"), std::string::npos);
    // A log pull leaves the drive as it was.
    EXPECT_TRUE(m_world.isMounted(kLabel));
}

TEST_F(RemoteManagementEndToEnd, EventSwitchOpensAndClosesTheDaemonsEventSocketAndTheStoredConfigurationOutlivesARestart)
{
    ASSERT_EQ(m_world.runTool({"logs", "set", "debug"}).status, 0);
    // Events on (the demo configuration): the folder shown is followed over the cloud's event socket.
    ASSERT_TRUE(eventually([&] { return appliedUpdates(true) > 0; })) << m_world.logs();
    showFolder("Docs");
    ASSERT_TRUE(eventually([&] { return m_world.cloud().openEventConnections() == 1; })) << m_world.logs();

    // The administrator switches events off; the user pauses and resumes syncing, which fetches the
    // configuration again. Resuming reconnects the daemon, the new configuration then closes the socket.
    auto configuration = fakecloud::FakeCloud::demoCloudConfiguration();
    configuration["redEnabled"] = false;
    m_world.cloud().setCloudConfiguration(configuration);
    ASSERT_EQ(m_world.runTool({"settings", "sync", "disable"}).status, 0);
    ASSERT_TRUE(eventually([&] { return m_world.cloud().openEventConnections() == 0; })) << m_world.logs();
    const auto fetches = m_world.cloud().requestsTo("/v5/settings-zd", "GET").size();
    const auto handshakesBeforeResume = m_world.cloud().eventHandshakeCount();
    // The configuration is held back until the resume has reconnected: had it arrived first, the daemon
    // would rightly not reconnect at all, and the test could not tell when the resume was over.
    for (const char* path : {"/settings-zd", "/v5/settings-zd"})
        m_world.cloud().addFault({.method = "GET", .path = path, .hold = true});
    ASSERT_EQ(m_world.runTool({"settings", "sync", "enable"}).status, 0);
    ASSERT_TRUE(m_world.cloud().waitForEventHandshakes(handshakesBeforeResume + 1, kRealProcessTimeout))
        << "the resume did not reconnect\n" << m_world.logs();
    m_world.cloud().clearFaults();
    m_world.cloud().releaseHeldRequests();
    ASSERT_TRUE(eventually([&] {
        return m_world.cloud().requestsTo("/v5/settings-zd", "GET").size() > fetches && appliedUpdates(false) > 0;
    })) << m_world.logs();
    EXPECT_TRUE(eventually([&] { return m_world.cloud().openEventConnections() == 0; }))
        << "the socket stays open\n" << m_world.logs();
    // Another folder shown while events are off opens nothing.
    const auto handshakes = m_world.cloud().eventHandshakeCount();
    const auto entered = foldersEntered();
    showFolder("Other");
    EXPECT_TRUE(eventually([&] { return foldersEntered() > entered; })) << m_world.logs();
    EXPECT_EQ(m_world.cloud().openEventConnections(), 0u);
    EXPECT_EQ(m_world.cloud().eventHandshakeCount(), handshakes);

    // The configuration is kept on disk and read again at the next start, while the service does not
    // answer: the application hands the stored one to the other processes, and the daemon keeps its
    // socket closed.
    ASSERT_TRUE(m_world.quitApplication()) << "OrvaneConnect did not end on SIGTERM";
    ASSERT_TRUE(m_world.everyDaemonEnded(kRealProcessTimeout));
    auto file = DKKeyedArchiving().unarchiveObjectWithFile(m_world.supportFolder() / "Private/Storage/Cloud configurations.plist",
                                                           KeyedArchiveClasses{});
    ASSERT_TRUE(file) << file.error().message;
    auto stored = file->toJson();
    ASSERT_TRUE(stored) << stored.error().message;
    EXPECT_EQ((*stored)["cloudConfigurations_v2"][m_world.domain()]["7"], configuration) << stored->dump();
    for (const char* path : {"/settings-zd", "/v5/settings-zd"})
        m_world.cloud().addFault({.method = "GET", .path = path, .status = 503});
    const auto appliedBefore = appliedUpdates(false);
    ASSERT_TRUE(m_world.startApplication());
    ASSERT_TRUE(m_world.waitForMountedDaemon(kLabel)) << m_world.logs();
    nlohmann::json expected = {{m_world.domain(), {{"7", configuration}}}};
    std::optional<nlohmann::json> answered;
    EXPECT_TRUE(eventually([&] { return (answered = loadedConfigurations()) == expected; }))
        << (answered ? answered->dump() : std::string("no answer")) << "\n" << m_world.logs();
    ASSERT_TRUE(eventually([&] { return appliedUpdates(false) > appliedBefore; })) << m_world.logs();
    const auto handshakesAfterRestart = m_world.cloud().eventHandshakeCount();
    const auto enteredAfterRestart = foldersEntered();
    showFolder("Docs");
    EXPECT_TRUE(eventually([&] { return foldersEntered() > enteredAfterRestart; })) << m_world.logs();
    EXPECT_EQ(m_world.cloud().openEventConnections(), 0u);
    EXPECT_EQ(m_world.cloud().eventHandshakeCount(), handshakesAfterRestart);
}

}  // namespace

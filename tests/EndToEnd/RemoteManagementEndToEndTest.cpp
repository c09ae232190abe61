// Remote management with real processes: the fake cloud over TLS, the stand-in sync engine, OrvaneConnect
// with the real OrvaneDriveFS and a real mount, and the command-line tool. The application polls device
// actions every second. The configuration is fetched from the sync endpoint and answered to the other
// processes; a remote wipe meant for this device runs its whole recipe against those processes; a log
// pull uploads the logs and confirms on the sync endpoint.
#include <fstream>

#include <gtest/gtest.h>

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kRealProcessTimeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);  // polls, bounded by the deadline
    }
    return true;
}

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
        // The device id the application polls the actions of: the segment of its list request.
        ASSERT_TRUE(eventually([&] {
            static const std::string kPrefix = "/rest/public/1.0/devicetracking/";
            for (const auto& request : m_world.cloud().requests())
                if (request.method == "GET" && request.path.starts_with(kPrefix) && request.path.ends_with("/action")) {
                    m_deviceId = request.path.substr(kPrefix.size(), request.path.size() - kPrefix.size() - 7);
                    return true;
                }
            return false;
        })) << m_world.logs();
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
}

TEST_F(RemoteManagementEndToEnd, LogPullPreparesUploadsAndConfirms)
{
    m_world.cloud().setRemoteActions(m_deviceId, nlohmann::json::array({entry("lp-1", "pullClientLogs", m_deviceId, 7)}));
    ASSERT_TRUE(eventually([&] { return !m_world.cloud().requestsTo("/v5/email_to_support", "POST").empty(); })) << m_world.logs();
    auto methods = engineMethods(m_engineData);
    EXPECT_NE(std::find(methods.begin(), methods.end(), "prepare_logs"), methods.end());
    EXPECT_FALSE(m_world.cloud().requestsTo("/uploadClientLog", "POST").empty());
    auto form = m_world.cloud().requestsTo("/v5/email_to_support", "POST").front().body;
    EXPECT_NE(form.find("message=Remote_log_pull"), std::string::npos);
    EXPECT_NE(form.find("actionId=lp-1"), std::string::npos);
    // A log pull leaves the drive as it was.
    EXPECT_TRUE(m_world.isMounted(kLabel));
}

}  // namespace

// The reports of backend changes reach the application as the calls it expects (params checked on the
// fake application's side), and the cloud configuration and the hosts notifications set the drive's
// networking through the bridge they are given.
#include <gtest/gtest.h>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "FileSystem/Lifecycle/DaemonNetworking.h"
#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"
#include "FileSystem/Networking/BackendChangeReports.h"
#include "FileSystem/Networking/NetworkingCloudConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/FileSystem/Networking/RecordingNetworkingBridge.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Follows backend state out to the application and settings in to the networking bridge. Outward,
// change reports go through a real IPC client to a fake application, whose recorded calls are
// compared with the expected parameters. Inward, configuration values and dispatched notifications
// act on a recording bridge, whose requests and resulting state are read back. The outward tests
// must wait for calls to arrive, while the inward ones check the bridge right after each dispatch.
constexpr const char* kDrive = "6c1b2f0e-3a4d-4e5f-8a9b-0c1d2e3f4a5b";
constexpr auto kWait = std::chrono::seconds(10);

// The URL and the friendly name given here come back in the report's parameters, and the appliance
// type is what makes "isVortiq" 1 there.
BackendPtr applianceBackend()
{
    auto configuration = std::make_shared<BackendConfiguration>(
        "https://office-box.acme.example.com", "10.0.0.5", std::nullopt, std::set<int>{}, BackendType::appliance,
        std::vector<AdditionalParams>{}, "Office box", std::nullopt);
    return BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
}

// The dispatcher is built for the same cloud backend that the bridge holds, so both agree on the
// URL that the reports carry.
std::shared_ptr<RecordingNetworkingBridge> cloudBridge()
{
    auto cloud = DaemonNetworking::cloudBackendForDomain("https://acme.example.com", "device-1");
    return std::make_shared<RecordingNetworkingBridge>(DaemonNetworking::backendDispatcherForBackend(cloud), cloud);
}

// The application is started before the client, which needs its two endpoints to connect. A fatal
// failure in SetUp skips the test's body but still runs TearDown, so the client may be null there.
class BackendReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        application = FakeApplicationIPC::start(folder.path());
        ASSERT_TRUE(application);
        client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
            application->apiEndpoint(), application->notifyEndpoint(), DKIPCTransportConfiguration::client));
        ASSERT_TRUE(client->connect());
    }
    void TearDown() override
    {
        if (client)
            client->close();
    }
    // Waits for `count` calls in all and answers those of `method`.
    std::vector<nlohmann::json> paramsOf(const std::string& method, std::size_t count)
    {
        // The wait counts calls of every method, while the result holds those of one. A caller
        // therefore passes the running total: after one report with one call and another with two,
        // it waits for 3 even if it asks for a single diagnostics call. On a timeout the test is
        // marked failed and the calls received so far are returned.
        EXPECT_TRUE(application->waitFor([count](const auto& calls) { return calls.size() >= count; }, kWait));
        std::vector<nlohmann::json> params;
        for (const auto& call : application->callsOf(method))
            params.push_back(call.params);
        return params;
    }

    // Members are destroyed in reverse order, so the client goes first, then the application, and
    // last the folder the application was started in.
    TemporaryFolder folder{"orvane-backend-reports"};
    std::unique_ptr<FakeApplicationIPC> application;
    std::shared_ptr<OrvaneDriveClient> client;
};

TEST_F(BackendReports, EachChangeIsSentWithTheBackendAndDiagnosticsOnlyForAnOfflineCloud)
{
    BackendChangeReports::Context context{client, kDrive, nullptr};
    int resets = 0;
    context.resetSyncedFolders = [&] { ++resets; };
    auto connectivity = std::make_shared<ConnectivityConfiguration>();
    connectivity->setTroubleshootIP("198.51.100.7");
    auto bridge = cloudBridge();

    BackendChangeReports::backendChanged(context, applianceBackend(), true, connectivity);
    auto selected = paramsOf("drives_selected_backend_changed", 1);
    ASSERT_EQ(selected.size(), 1u);
    // JSON numbers and booleans never compare equal, so this fixes "isVortiq" as the number 1 and
    // "isOnline" as a true boolean.
    EXPECT_EQ(selected[0], (nlohmann::json{{"driveId", kDrive},
                                           {"isVortiq", 1},
                                           {"isOnline", true},
                                           {"baseURL", "https://office-box.acme.example.com"},
                                           {"friendlyName", "Office box"}}));

    BackendChangeReports::backendChanged(context, bridge->cloudBackend(), false, connectivity);
    // An offline cloud causes two calls, the change and the diagnostics; with the appliance's one
    // that makes 3.
    selected = paramsOf("drives_selected_backend_changed", 3);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1], (nlohmann::json{{"driveId", kDrive},
                                           {"isVortiq", 0},
                                           {"isOnline", false},
                                           {"baseURL", "https://acme.example.com"},
                                           {"friendlyName", ""}}));
    auto diagnostics = paramsOf("drives_network_diagnostics", 3);
    ASSERT_EQ(diagnostics.size(), 1u);
    // Only the IP was set on the connectivity configuration. The unset values are sent as null,
    // not left out.
    EXPECT_EQ(diagnostics[0], (nlohmann::json{{"driveId", kDrive},
                                              {"troubleshootApiEndpoint", nullptr},
                                              {"troubleshootIP", "198.51.100.7"},
                                              {"troubleshootPublicDomain", nullptr}}));
    // Both reports so far reset the synced folders, the online appliance's as well as the offline
    // cloud's.
    EXPECT_EQ(resets, 2);

    // A daemon that is going away reports nothing; an online cloud sends no diagnostics.
    BackendChangeReports::backendChanged(std::nullopt, bridge->cloudBackend(), false, connectivity);
    BackendChangeReports::backendChanged(context, bridge->cloudBackend(), true, connectivity);
    // The total is 1 for the appliance, 2 for the offline cloud, 0 for the empty context and 1 for
    // the online cloud, so 4. The exact count at the end would reveal a call from the empty
    // context.
    selected = paramsOf("drives_selected_backend_changed", 4);
    EXPECT_EQ(selected.size(), 3u);
    EXPECT_EQ(application->callsOf("drives_network_diagnostics").size(), 1u);
    EXPECT_EQ(application->calls().size(), 4u);
}

TEST_F(BackendReports, TheBridgesBlocksSendTheCloudBackend)
{
    auto bridge = cloudBridge();
    // Set on the bridge's own configuration, since the installed blocks are given no other; the IP
    // stays unset and must arrive as null.
    bridge->connectivityConfiguration()->setTroubleshootApiEndpoint("https://diag.example.com/api");
    BackendChangeReports::install(*bridge, [this]() -> std::optional<BackendChangeReports::Context> {
        return BackendChangeReports::Context{client, kDrive, nullptr};
    });
    bridge->reportBackendSwitchingStatus(true);
    auto switching = paramsOf("drives_switching_backend_status", 1);
    ASSERT_EQ(switching.size(), 1u);
    EXPECT_EQ(switching[0], (nlohmann::json{{"driveId", kDrive}, {"baseURL", "https://acme.example.com"}, {"status", true}}));

    bridge->reportBackendChanged(false);
    // The total of 3 is the switching status sent before, the backend change and its diagnostics.
    auto diagnostics = paramsOf("drives_network_diagnostics", 3);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["troubleshootApiEndpoint"], "https://diag.example.com/api");
    EXPECT_TRUE(diagnostics[0]["troubleshootIP"].is_null());
}

TEST(NetworkingCloudConfiguration, TheLoadedEntrySetsDiscoveryOnlyWhenItNamesIt)
{
    // An empty vector means that the setter was not called at all, which differs from a call with
    // false.
    struct Case {
        const char* name;
        nlohmann::json value;
        bool sameSubnetByDefault;
        std::vector<bool> discovery;   // setEnabled calls
        std::vector<bool> sameSubnet;  // setRequiresSameSubnet calls
    };
    // A value that is not a dictionary sets nothing, not even the default. In a dictionary
    // "tdp.subnet" wins over the default: the second case gives true against a default of false.
    // Without that key the default is applied, as the last two cases show with false and true.
    // Discovery has no default, so without its key it is left as it was.
    const std::vector<Case> cases = {
        {"not a dictionary", "text", true, {}, {}},
        {"subnet only", {{"tdp.subnet", true}}, false, {}, {true}},
        {"discovery on", {{"canStashlinkBeSourceForZd", true}}, false, {true}, {false}},
        {"discovery off, subnet by default", {{"canStashlinkBeSourceForZd", false}}, true, {false}, {true}},
    };
    for (const auto& test : cases) {
        auto bridge = cloudBridge();
        NetworkingCloudConfiguration::applyLoadedConfiguration(*bridge, test.value, test.sameSubnetByDefault);
        EXPECT_EQ(bridge->requests().discoveryEnabled, test.discovery) << test.name;
        EXPECT_EQ(bridge->requests().sameSubnetRequired, test.sameSubnet) << test.name;
    }
}

// Notifications are matched against the current user, so SetUp fills in the domain and user id
// before it registers the handlers. The test and the handlers share one bridge, which lets the
// test read what a notification did.
class NetworkingNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto user = OrvaneUserInfo::getCurrentUser();
        user->updateWithDictionary({{"drive",
                                     {{"driveId", kDrive},
                                      {"driveName", "D"},
                                      {"domainURL", "acme.example.com"},
                                      {"actualDomainURL", "https://acme.example.com"},
                                      {"userId", 7}}},
                                    {"token", {{"uuid", kDrive}, {"accessToken", "t"}}}});
        DaemonNotificationHandlers::Collaborators collaborators{[] { return std::string(kDrive); }, nullptr, nullptr,
                                                                nullptr, nullptr, ""};
        collaborators.networkingBridge = bridge;
        // This default decides the subnet rule when an update lacks "tdp.subnet".
        collaborators.sameSubnetRequiredByDefault = [] { return false; };
        DaemonNotificationHandlers::registerHandlers(dispatcher, std::move(collaborators));
    }

    std::shared_ptr<RecordingNetworkingBridge> bridge = cloudBridge();
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
};

TEST_F(NetworkingNotifications, AConfigurationUpdateSetsDiscoverySubnetAndConnectivity)
{
    const nlohmann::json other = {{"canStashlinkBeSourceForZd", true}, {"tdp.subnet", true}};
    // Domain and user id must both match. The first update has the right domain but user 8, the
    // second has user 7 under another domain, so neither may touch the bridge.
    dispatcher.dispatch("drives_cloud_configuration_update", {{"https://acme.example.com", {{"8", other}}}});
    dispatcher.dispatch("drives_cloud_configuration_update", {{"https://other.example.com", {{"7", other}}}});
    EXPECT_TRUE(bridge->requests().discoveryEnabled.empty());
    EXPECT_TRUE(bridge->requests().sameSubnetRequired.empty());

    // Discovery is switched on first, so that finding it off below proves the update did it. An
    // entry loaded without the key would have left it on.
    bridge->backendsDiscovery().setEnabled(true);
    const nlohmann::json mine = {{"tdp.subnet", true},
                                 {"maxConnectivityCheckFailures", 4},
                                 {"connectivityCheckTimeoutSec", 12},
                                 {"connectivityCheckTroubleshootIP", "198.51.100.7"},
                                 {"connectivityCheckTroubleshootPublicDomain", nullptr}};
    dispatcher.dispatch("drives_cloud_configuration_update", {{"https://acme.example.com", {{"7", mine}}}});
    EXPECT_FALSE(bridge->backendsDiscovery().enabled());  // absent counts as false on an update
    EXPECT_TRUE(bridge->requiresSameSubnet());
    auto connectivity = bridge->connectivityConfiguration();
    EXPECT_EQ(connectivity->connectionFailures(), 4);
    EXPECT_EQ(connectivity->connectionTimeout().count(), 12.0);
    EXPECT_EQ(connectivity->troubleshootIP(), "198.51.100.7");
    EXPECT_FALSE(connectivity->troubleshootPublicDomain());

    // A failure limit of 0 and a timeout given as text are both rejected, so the 4 and the 12
    // seconds from the previous update stay. The valid discovery key in the same update still
    // takes effect.
    const nlohmann::json ignoredValues = {{"canStashlinkBeSourceForZd", true},
                                          {"maxConnectivityCheckFailures", 0},
                                          {"connectivityCheckTimeoutSec", "30"}};
    dispatcher.dispatch("drives_cloud_configuration_update", {{"https://acme.example.com", {{"7", ignoredValues}}}});
    EXPECT_TRUE(bridge->backendsDiscovery().enabled());
    // The update has no "tdp.subnet", so the earlier true gives way to the fixture's default of
    // false.
    EXPECT_FALSE(bridge->requiresSameSubnet());
    EXPECT_EQ(connectivity->connectionFailures(), 4);
    EXPECT_EQ(connectivity->connectionTimeout().count(), 12.0);
}

TEST_F(NetworkingNotifications, HostsNotificationsOfTheDriveReachTheBridge)
{
    dispatcher.dispatch("drives_change_host", {{"driveId", "another"}, {"host", "10.0.0.9"}});
    dispatcher.dispatch("drives_refresh_hosts", {{"driveId", "another"}});
    dispatcher.dispatch("drives_change_host", {{"driveId", kDrive}, {"host", "10.0.0.5"}});
    dispatcher.dispatch("drives_refresh_hosts", {{"driveId", kDrive}});
    dispatcher.dispatch("drives_refresh_hosts", {{"driveId", kDrive}});
    auto requests = bridge->requests();
    EXPECT_EQ(requests.connectedHosts, std::vector<std::string>{"10.0.0.5"});
    // Two refreshes in a row are both passed on, not merged into one.
    EXPECT_EQ(requests.backendRefreshes, 2);
    }

}  // namespace

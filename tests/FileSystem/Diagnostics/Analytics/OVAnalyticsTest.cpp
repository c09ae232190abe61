// The daemon's analytics facade: every kind encodes with exactly its keys (absent optional values left
// out), an event that cannot be encoded is logged and not sent, and a fired event reaches the application
// as "analytics_fireEvent" {"kind", "data"} through the client bridge and a real IPC client.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/Logger/Logger.h"
#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

namespace {

struct Sent {
    std::string method;
    nlohmann::json params;
};

std::vector<std::string> keysOf(const nlohmann::json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// 2021-01-01 00:00:00 UTC: 631152000 seconds after 2001-01-01.
const AnalyticsDate kDate = std::chrono::system_clock::from_time_t(1609459200);
constexpr double kReferenceSeconds = 631152000.0;

struct KindCase {
    std::shared_ptr<AnalyticsEvent> event;
    std::string kind;
    std::vector<std::string> keys;
};

std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    const std::vector<std::string> head = {"name", "module", "driveID", "date", "additionalParams"};
    auto with = [&](std::vector<std::string> own, bool drive = true) {
        std::vector<std::string> keys = head;
        if (!drive)
            keys.erase(keys.begin() + 2);
        keys.insert(keys.end(), own.begin(), own.end());
        return keys;
    };

    auto localRead = std::make_shared<LocalReadAnalyticsEvent>();
    localRead->path = "/Docs/a.txt";
    localRead->entryId = "e1";
    localRead->appName = "TextEdit";
    localRead->driveId = "D";
    localRead->startDate = localRead->endDate = kDate;
    cases.push_back({localRead, "LocalReadAnalyticsEvent",
                     {"path", "entryId", "appName", "driveId", "startDate", "endDate", "count"}});

    auto discovery = std::make_shared<ServiceDiscoveryAnalyticsEvent>();
    discovery->date = kDate;
    cases.push_back({discovery, "ServiceDiscoveryAnalyticsEvent", with({"hostType", "hostName", "bssid"})});
    auto timedDiscovery = std::make_shared<ServiceDiscoveryAnalyticsEvent>(*discovery);
    timedDiscovery->responseTime = 12;
    cases.push_back({timedDiscovery, "ServiceDiscoveryAnalyticsEvent",
                     with({"hostType", "hostName", "responseTime", "bssid"})});

    auto missing = std::make_shared<FileMissingAnalyticsEvent>(FileMissingAnalyticsEvent::make("D", "/a", "e", 1));
    cases.push_back({missing, "FileMissingAnalyticsEvent", with({"fileName", "entryId", "count"})});
    auto skipped = std::make_shared<FileSkippedAnalyticsEvent>(FileSkippedAnalyticsEvent::make("D", "/a", 3, "offline"));
    cases.push_back({skipped, "FileSkippedAnalyticsEvent", with({"eventProperties", "items"})});
    auto startup = std::make_shared<AppStartupAnalyticsEvent>();
    cases.push_back({startup, "AppStartupAnalyticsEvent", with({"startupTime"}, false)});
    auto network = std::make_shared<NetworkAnalyticsEvent>(NetworkAnalyticsEvent::make("D", 7, 20, "U", 6, "s", ""));
    cases.push_back({network, "NetworkAnalyticsEvent",
                     with({"totalWarningCount", "totalListingCount", "uuid", "warningsCount", "startDateString",
                           "endDateString"})});
    auto performance = std::make_shared<CallbackListingPerformanceAnalyticsEvent>(
        CallbackListingPerformanceAnalyticsEvent::make("D", 1, 2, 3, 4, 5, 6));
    cases.push_back({performance, "CallbackListingPerformanceAnalyticsEvent",
                     with({"totalCallbackRequests", "totalNetworkRequests", "totalNetworkTime", "totalTime",
                           "listingCacheTime", "listingNetworkTime"})});
    auto menu = std::make_shared<ContextMenuAnalyticsEvent>();
    menu->name = "clicked_copy_link_default_options";
    cases.push_back({menu, "ContextMenuAnalyticsEvent", with({"menuItemLabel", "itemsSelected"}, false)});
    auto opened = std::make_shared<OpenedContextMenuAnalyticsEvent>();
    opened->driveID = "D";
    cases.push_back({opened, "OpenedContextMenuAnalyticsEvent", with({"loadTime", "itemsSelected"})});
    auto partner = std::make_shared<PartnerIntegrationAnalyticsEvent>();
    cases.push_back({partner, "PartnerIntegrationAnalyticsEvent",
                     with({"menuItemLabel", "itemsSelected", "appId", "entryActionId"})});
    auto renaming = std::make_shared<RenamingExcludedPathAnalyticsEvent>(
        RenamingExcludedPathAnalyticsEvent::make("D", "/x/a", "/x/b"));
    cases.push_back({renaming, "RenamingExcludedPathAnalyticsEvent", with({"source", "destination"})});
    return cases;
}

TEST(OVAnalytics, EveryKindEncodesItsKeysInOrderAndIsSentAsAnIPCCall)
{
    std::vector<Sent> sent;
    OVAnalytics analytics([&](const std::string& method, const nlohmann::json& params) { sent.push_back({method, params}); });
    EXPECT_EQ(analytics.coder().registeredCount(), 11u);
    auto cases = kindCases();
    for (const auto& testCase : cases)
        analytics.fireEvent(*testCase.event);
    ASSERT_EQ(sent.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(sent[i].method, "analytics_fireEvent");
        EXPECT_EQ(keysOf(sent[i].params), (std::vector<std::string>{"data", "kind"}));  // exactly these two
        EXPECT_EQ(sent[i].params["kind"], cases[i].kind);
        ASSERT_TRUE(sent[i].params["data"].is_string());
        auto data = nlohmann::ordered_json::parse(sent[i].params["data"].get<std::string>());
        std::vector<std::string> keys;
        for (auto it = data.begin(); it != data.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, cases[i].keys);
    }

    // Values: dates in seconds since 2001, fixed names and modules, the skipped file as its only item.
    auto data = [&](std::size_t index) { return nlohmann::json::parse(sent[index].params["data"].get<std::string>()); };
    EXPECT_DOUBLE_EQ(data(0)["startDate"].get<double>(), kReferenceSeconds);
    EXPECT_EQ(data(0)["count"], 1);
    EXPECT_FALSE(data(0).contains("groupId"));
    EXPECT_EQ(data(3)["name"], "requested_file_doesnt_exist");
    EXPECT_EQ(data(3)["module"], "DownloadFileTask");
    EXPECT_EQ(data(4)["eventProperties"], (nlohmann::json{{"fileName", "/a"}, {"skipReason", 3}, {"source", "offline"}}));
    EXPECT_EQ(data(4)["items"], nlohmann::json::array({data(4)["eventProperties"]}));
    EXPECT_EQ(data(6)["name"], "unstable_network_warning");
    EXPECT_EQ(data(6)["module"], "network");
    EXPECT_EQ(data(6)["endDateString"], "");
    EXPECT_EQ(data(8)["name"], "clicked_copy_link_default_options");
    EXPECT_EQ(data(11)["name"], "renaming_excluded_path");
    EXPECT_EQ(data(11)["module"], "file_system");
}

// A kind the facade does not know, and a value JSON cannot carry, are logged and never sent.
struct UnknownEvent final : AnalyticsEvent {
    std::string kind() const override { return "UnknownEvent"; }
    nlohmann::ordered_json encoded() const override { return nlohmann::ordered_json::object(); }
    AnalyticsEventType eventType() const override { return AnalyticsEventType::general(); }
    nlohmann::json properties() const override { return nlohmann::json::object(); }
    nlohmann::json jsonRepresentation() const override { return nlohmann::json::object(); }
};

TEST(OVAnalytics, EventsThatCannotBeEncodedAreLoggedNotSent)
{
    auto log = std::make_shared<RecordingLogBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{log});
    std::vector<Sent> sent;
    OVAnalytics analytics([&](const std::string& method, const nlohmann::json& params) { sent.push_back({method, params}); },
                          logger);
    analytics.fireEvent(UnknownEvent{});
    auto performance = CallbackListingPerformanceAnalyticsEvent::make("D", 1, 1, std::numeric_limits<double>::quiet_NaN(),
                                                                      1, 1, 1);
    analytics.firePerformanceEvent(performance);
    // A path that is not UTF-8 still goes out, with U+FFFD in place of the bad byte.
    auto renaming = RenamingExcludedPathAnalyticsEvent::make("D", "/x/\xff", "/y");
    analytics.fireRenamingExcludedPathEvent(renaming);
    logger->flush();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].params["data"].get<std::string>())["source"], "/x/\xEF\xBF\xBD");
    auto records = log->records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, 200);
        EXPECT_TRUE(record.message.starts_with("Failed sending event: ")) << record.message;
    }
    EXPECT_NE(records[0].message.find("UnknownEvent"), std::string::npos);
}

// The shared facade sends through the process's client bridge: nothing while no call block is
// installed, then a real IPC call that the application receives with its params.
TEST(OVAnalytics, SharedFacadeReachesTheApplicationThroughTheClientBridge)
{
    TemporaryFolder folder;
    auto application = FakeApplicationIPC::start(folder.path());
    ASSERT_TRUE(application);
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
        application->apiEndpoint(), application->notifyEndpoint(), DKIPCTransportConfiguration::client));
    ASSERT_TRUE(client->connect());
    auto& bridge = OVOrvaneDriveClientBridge::sharedInstance();
    bridge.setupCallBlock(nullptr);

    auto event = FileMissingAnalyticsEvent::make("D-1", "/Docs/gone.txt", "e-9", 1);
    OVAnalytics::sharedInstance().fireFileMissingEvent(event);  // no call block: dropped

    bridge.setupCallBlockForClient(client);
    LocalReadAnalyticsEvent read;
    read.path = "/Docs/a.txt";
    read.groupId = "g";
    read.entryId = "e";
    read.appName = "gedit";
    read.driveId = "D-1";
    read.startDate = read.endDate = kDate;
    OVAnalytics::sharedInstance().fireEvent(read);
    OVAnalytics::sharedInstance().fireFileMissingEvent(event);
    bool arrived = application->waitFor(
        [](const auto& calls) {
            return std::count_if(calls.begin(), calls.end(), [](const auto& call) {
                       return call.method == "analytics_fireEvent";
                   }) == 2;
        },
        std::chrono::seconds(20));
    bridge.setupCallBlock(nullptr);
    ASSERT_TRUE(arrived);
    auto calls = application->callsOf("analytics_fireEvent");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].params["kind"], "LocalReadAnalyticsEvent");
    EXPECT_EQ(nlohmann::json::parse(calls[0].params["data"].get<std::string>()),
              (nlohmann::json{{"path", "/Docs/a.txt"}, {"groupId", "g"}, {"entryId", "e"}, {"appName", "gedit"},
                              {"driveId", "D-1"}, {"startDate", kReferenceSeconds}, {"endDate", kReferenceSeconds},
                              {"count", 1}}));
    EXPECT_EQ(calls[1].params["kind"], "FileMissingAnalyticsEvent");
    auto missing = nlohmann::json::parse(calls[1].params["data"].get<std::string>());
    EXPECT_EQ(missing["fileName"], "/Docs/gone.txt");
    EXPECT_EQ(missing["driveID"], "D-1");
    client->close();
}

}  // namespace

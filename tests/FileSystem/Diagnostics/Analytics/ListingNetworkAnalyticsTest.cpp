// The listing network analytics over a manual clock: slow listings raise a bounded counter, above the
// threshold the drive is unstable (reported to the application once), the counter decays one step per
// period, events go out every instability period and once at the end; the cloud configuration's
// "netWarnings" changes the thresholds, and a listing provider feeds it the duration of its cloud calls.
#include <memory>

#include <gtest/gtest.h>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/Logger/Logger.h"
#include "FileSystem/Diagnostics/Analytics/DKListingNetworkAnalytics.h"
#include "FileSystem/Lifecycle/DKCloudConfigurationUpdatedEvent.h"
#include "tests/FileSystem/Diagnostics/Analytics/ManualNetworkAnalyticsScheduler.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

class ListingNetworkAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_application = FakeApplicationIPC::start(m_folder.path());
        ASSERT_TRUE(m_application);
        m_client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
            m_application->apiEndpoint(), m_application->notifyEndpoint(), DKIPCTransportConfiguration::client));
        ASSERT_TRUE(m_client->connect());
    }
    void TearDown() override
    {
        m_analytics.reset();
        if (m_client)
            m_client->close();
    }

    std::shared_ptr<DKListingNetworkAnalytics> make(std::chrono::seconds instabilityPeriod = 3600s,
                                                    std::shared_ptr<OVListenersDispatcher> bus = nullptr)
    {
        DKListingNetworkAnalytics::Dependencies dependencies;
        dependencies.analytics = &m_facade;
        dependencies.instabilityPeriod = instabilityPeriod;
        dependencies.orvaneDriveClient = m_client;
        dependencies.listenersDispatcher = std::move(bus);
        dependencies.driveId = "DRIVE-1";
        dependencies.scheduler = m_scheduler;
        dependencies.now = [scheduler = m_scheduler] { return scheduler->now(); };
        dependencies.makeUUID = [this] { return "UUID-" + std::to_string(++m_uuids); };
        dependencies.logger = m_logger;
        m_analytics = DKListingNetworkAnalytics::create(std::move(dependencies));
        return m_analytics;
    }
    std::vector<nlohmann::json> sentEvents() const
    {
        std::vector<nlohmann::json> events;
        for (const auto& call : m_sent) {
            EXPECT_EQ(call["kind"], "NetworkAnalyticsEvent");
            events.push_back(nlohmann::json::parse(call["data"].get<std::string>()));
        }
        return events;
    }
    std::vector<bool> stabilityReports(std::size_t expected)
    {
        EXPECT_TRUE(m_application->waitFor(
            [&](const std::vector<FakeApplicationIPC::Call>& calls) {
                return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [](const auto& call) {
                           return call.method == "drives_network_stability";
                       })) >= expected;
            },
            20s));
        std::vector<bool> reports;
        for (const auto& call : m_application->callsOf("drives_network_stability")) {
            EXPECT_EQ(call.params["driveId"], "DRIVE-1");
            reports.push_back(call.params["stable"].get<bool>());
        }
        return reports;
    }

    TemporaryFolder m_folder;
    std::unique_ptr<FakeApplicationIPC> m_application;
    std::shared_ptr<OrvaneDriveClient> m_client;
    std::vector<nlohmann::json> m_sent;
    OVAnalytics m_facade{[this](const std::string&, const nlohmann::json& params) { m_sent.push_back(params); }};
    std::shared_ptr<ManualNetworkAnalyticsScheduler> m_scheduler =
        std::make_shared<ManualNetworkAnalyticsScheduler>(std::chrono::system_clock::from_time_t(1700000000));
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    int m_uuids = 0;
    std::shared_ptr<DKListingNetworkAnalytics> m_analytics;
};

TEST_F(ListingNetworkAnalyticsTest, SlowListingsOpenAnEpisodeThatDecaysAndReportsEachPeriodAndAtItsEnd)
{
    auto analytics = make(130s);
    analytics->analyseWithListingDuration(5000);  // exactly the threshold: not a warning
    for (int i = 0; i < 5; ++i)
        analytics->analyseWithListingDuration(5001);
    EXPECT_EQ(analytics->data().warningsCount, 5);
    EXPECT_FALSE(analytics->isNetworkUnstable());
    analytics->analyseWithListingDuration(9000);  // the sixth: 6 > 5
    EXPECT_TRUE(analytics->isNetworkUnstable());
    for (int i = 0; i < 6; ++i)
        analytics->analyseWithListingDuration(9000);
    analytics->analyseWithListingDuration(20);
    auto data = analytics->data();
    EXPECT_EQ(data.warningsCount, 10);  // bounded by the maximum
    EXPECT_EQ(data.totalWarningCount, 12);
    EXPECT_EQ(data.totalListingCount, 14);
    EXPECT_EQ(data.uuid, "UUID-1");
    EXPECT_EQ(stabilityReports(1), std::vector<bool>{false});  // once per episode

    // One step per decay period; a new slow listing restarts the period.
    m_scheduler->advance(60s);
    EXPECT_EQ(analytics->data().warningsCount, 9);
    m_scheduler->advance(50s);
    analytics->analyseWithListingDuration(6000);
    EXPECT_EQ(analytics->data().warningsCount, 10);
    m_scheduler->advance(50s);
    EXPECT_EQ(analytics->data().warningsCount, 10);
    m_scheduler->advance(10s);
    EXPECT_EQ(analytics->data().warningsCount, 9);
    // 170 s into the episode: one instability-period event so far, without an end.
    auto during = sentEvents();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0]["uuid"], "UUID-1");
    EXPECT_EQ(during[0]["endDateString"], "");
    EXPECT_EQ(during[0]["driveID"], "DRIVE-1");
    EXPECT_EQ(during[0]["warningsCount"], 10);

    // Nine more steps end the episode at 170 + 540 s: events at 260, 390, 520 and 650 s, then the last.
    m_scheduler->advance(540s);
    EXPECT_FALSE(analytics->isNetworkUnstable());
    auto events = sentEvents();
    ASSERT_EQ(events.size(), 6u);
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i]["endDateString"], "");
    const auto& last = events.back();
    EXPECT_EQ(last["uuid"], "UUID-1");
    EXPECT_EQ(last["warningsCount"], 0);
    EXPECT_EQ(last["totalWarningCount"], 13);
    EXPECT_EQ(last["totalListingCount"], 15);
    EXPECT_EQ(last["startDateString"].get<std::string>().size(), 23u);  // yyyy-MM-ddTHH:mm:ss.SSS
    EXPECT_EQ(last["endDateString"].get<std::string>().size(), 23u);
    EXPECT_EQ(stabilityReports(2), (std::vector<bool>{false, true}));
    EXPECT_EQ(analytics->data().totalListingCount, 0);  // reset with the episode
    EXPECT_FALSE(analytics->data().uuid);
    EXPECT_EQ(m_scheduler->activeTimers(), 0u);

    // A counter that falls to 0 without an episode resets quietly.
    analytics->analyseWithListingDuration(6000);
    m_scheduler->advance(60s);
    EXPECT_EQ(sentEvents().size(), 6u);
    EXPECT_EQ(analytics->data().totalWarningCount, 0);
    EXPECT_EQ(m_application->callsOf("drives_network_stability").size(), 2u);
}

TEST_F(ListingNetworkAnalyticsTest, CloudConfigurationChangesTheThresholdsAndAMissingValueRestoresDefaults)
{
    // The bus delivers on its default queue, which is concurrent: publishes right after one another may be
    // handled in any order. A serial queue keeps them in the order of the steps below.
    auto bus = OVListenersDispatcher::create(nullptr, DispatchQueue::createSerial("com.orvane.test.bus"));
    auto analytics = make(3600s, bus);
    auto publish = [&](nlohmann::json netWarnings) {
        bus->fireEvent(DKCloudConfigurationUpdatedEvent::eventWithConfiguration(
            "https://x", "1", nlohmann::json{{"netWarnSettings", std::move(netWarnings)}}));
    };
    nlohmann::json settings = {{"netWarnCounterMaxValue", 4},         {"netWarnCounterActivateThreshold", 2},
                               {"netWarnCounterDecayMs", 1000},       {"netWarnCounterEnabled", true},
                               {"netWarnListingThresholdMs", 100}};
    publish(settings);
    ASSERT_TRUE(waitFor([&] { return analytics->configuration().listingNetworkWarningTreshold == 100; }));
    publish(settings);  // the same again: no new line
    auto received = [&] {
        m_logger->flush();
        int count = 0;
        for (const auto& message : m_log->messages())
            count += message == "[Network Analytics] New network analytics settings received";
        return count;
    };
    nlohmann::json disabled = settings;
    disabled["netWarnCounterEnabled"] = false;
    publish(disabled);
    ASSERT_TRUE(waitFor([&] { return !analytics->configuration().networkWarningsEnabled; }));
    // The line follows the change; the duplicate before it logged nothing.
    ASSERT_TRUE(waitFor([&] { return received() >= 2; }));
    EXPECT_EQ(received(), 2);
    analytics->analyseWithListingDuration(500);
    EXPECT_EQ(analytics->data().totalListingCount, 0);  // off: nothing counted

    publish(settings);
    ASSERT_TRUE(waitFor([&] { return analytics->configuration().networkWarningsEnabled; }));
    for (int i = 0; i < 3; ++i)
        analytics->analyseWithListingDuration(101);
    EXPECT_TRUE(analytics->isNetworkUnstable());
    m_scheduler->advance(3s);  // decay of one second per step
    EXPECT_FALSE(analytics->isNetworkUnstable());
    EXPECT_EQ(sentEvents().size(), 1u);

    nlohmann::json incomplete = settings;
    incomplete.erase("netWarnCounterDecayMs");
    publish(incomplete);
    ASSERT_TRUE(waitFor([&] { return analytics->configuration().listingNetworkWarningTreshold == 5000; }));
    auto failedLine = [&] {
        m_logger->flush();
        for (const auto& record : m_log->records())
            if (record.message == "Network analytics configuration update failed")
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(failedLine));
    auto defaults = analytics->configuration();
    EXPECT_EQ(defaults.maxNetworkWarningsCount, 10);
    EXPECT_EQ(defaults.activateNetworkWarningsTreshold, 5);
    EXPECT_EQ(defaults.decayNetworkWarningsCounter, 60000);
    EXPECT_TRUE(defaults.networkWarningsEnabled);
    m_logger->flush();
    bool failed = false;
    for (const auto& record : m_log->records())
        failed = failed || (record.message == "Network analytics configuration update failed" && record.level == 200 &&
                            record.params["error"] == "Missing value for netWarnCounterDecayMs");
    EXPECT_TRUE(failed) << m_log->text();
}

}  // namespace

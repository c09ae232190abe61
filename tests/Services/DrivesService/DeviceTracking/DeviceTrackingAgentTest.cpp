// The device-tracking agent against the fake cloud and the stand-in sync engine: what it sends on mount, on
// backend changes and on a tick, the one timer while drives are mounted, the engine's statistics summed per
// account, and nothing while offline. The statistics come the way the application asks for them: through
// the sync-engine manager (its drives adapter) from the engine it started.
#include <gtest/gtest.h>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/DesktopSync/DKDesktopSyncDrivesAdapter.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DeviceTracking/DKDeviceTrackingAgent.h"
#include "Services/DrivesService/DeviceTracking/Metrics.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

// Sends every drive to the one fake cloud whatever domain the drive carries, so requests for
// "acme", "beta" and "gamma" drives are all recorded, and counted, by the same server.
class FakeCloudBackends final : public OVBackendProvider {
public:
    explicit FakeCloudBackends(std::string baseURL) : m_baseURL(std::move(baseURL)) {}
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
    {
        // A fresh backend is built on each call, so nothing kept in a backend object carries over
        // from one request to the next.
        return BackendFactory::backend(std::make_shared<BackendConfiguration>(m_baseURL, std::nullopt, BackendType::cloud), {}, nullptr);
    }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

private:
    std::string m_baseURL;
};

// The uuid also shapes the other fields: "UUID-A" gives the device ID "device-UUID-A", which is
// the last part of the request paths the tests look for. The domain is passed twice, as the
// drive's domain and as its actual domain.
std::shared_ptr<Drive> drive(const std::string& uuid, const std::string& user, const std::string& domain, std::uint64_t userId)
{
    return Drive::make("D-" + uuid, uuid, "/m/" + uuid, "/o/" + uuid, user, domain, domain, "device-" + uuid, "", userId);
}

// Brings up cloud, engine, log and agent for one test. Each early return in the constructor leaves
// `cloud` and `agent` null, so a test has to check `cloud` before it touches anything else.
// `folder` is declared first and therefore destroyed last, after the members that work inside it.
struct TrackingWorld {
    TemporaryFolder folder{"orvane-tracking"};
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::shared_ptr<DKDesktopSyncManager> syncManager;
    std::shared_ptr<ConnectionMonitor> monitor = ConnectionMonitor::create(DispatchQueue::createSerial("test.monitor"));
    DispatchQueuePtr workQueue = DispatchQueue::createSerial("test.tracking.work");
    std::shared_ptr<DKDeviceTrackingAgent> agent;
    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();

    TrackingWorld()
    {
        auto started = fakecloud::FakeCloud::start({.root = folder / "cloud", .keepAliveTimeout = 1s});
        if (!started)
            return;
        // Every drive's statistics; "FAILS" goes unanswered (its request times out).
        auto engine = sync_engine_test::standInConfiguration(folder.path());
        // All three drives get the same numbers, so a sum over two of them is easy to tell from a
        // single answer. "ignored" is there to show that a name the agent does not report stays
        // out of the metrics.
        nlohmann::json stats = {{"file_count", 10}, {"folder_count", 2}, {"disk_total", 1000}, {"ignored", 5}};
        // Written before the engine is started below, so the answers are in place by its first
        // request.
        if (!sync_engine_test::writeControl(engine.appDataPath, {{"stats", {{"UUID-A", stats}, {"UUID-B", stats}, {"UUID-C", stats}}},
                                                                  {"unanswered", {"FAILS"}}}))
            return;
        auto transport = DKIPCTransportConfiguration::configuration(*engine.apiEndpoint, *engine.notifyEndpoint,
                                                                    DKIPCTransportConfiguration::client);
        // Bounds the wait for the drive that gets no answer to one second, well inside the 15 s
        // the tests wait for requests.
        transport.receiveTimeout = 1s;
        syncManager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(transport, engine);
        // With a 1 s time-out the first ping can go unanswered while a loaded machine starts the engine.
        auto deadline = std::chrono::steady_clock::now() + 30s;
        // run() is tried at least once and then again every 100 ms until it succeeds or 30 s have
        // passed. The loop's end does not say which of the two happened, hence the separate check
        // after it.
        while (!syncManager->run() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        if (!syncManager->lifecycleManager()->isUpAndRunning())
            return;
        // Handed over only once the engine is up: a non-null `cloud` tells the test that both the
        // server and the engine started.
        cloud = std::move(*started);
        Logger::sharedLogger()->updateBackends({log});
        Logger::sharedLogger()->flush();  // the new list applies from here on
        // Opens the network as a whole; each drive still has to be marked connected through
        // online(). The offline test switches this one off again.
        monitor->setInterfaceAvailabilityWithState(true);
        DKDeviceTrackingAgent::Collaborators parts;
        parts.backendProvider = std::make_shared<FakeCloudBackends>(cloud->baseURL());
        parts.desktopSyncManager = std::make_shared<DKDesktopSyncDrivesAdapter>(syncManager);
        parts.connectionMonitor = monitor;
        parts.clientVersion = "3.2.1-456";
        // This name, the OS version and the client version are fixed so that the first test can
        // compare the whole request body.
        parts.computerName = [] { return std::string("Ann's Laptop"); };
        parts.osVersion = [] { return std::string("12"); };
        parts.timerQueue = DispatchQueue::createSerial("test.tracking.timer");
        // The test holds the same serial queue as the agent, so it can wait for the agent's queued
        // work with an empty sync block.
        parts.workQueue = workQueue;
        agent = DKDeviceTrackingAgent::agentWithBackendProvider(parts);
    }
    // Pending lines are flushed while the recording backend is still listed, then the list is
    // emptied. The engine is shut down here, before the members go, because its data lies in
    // `folder`; the manager is null if the constructor stopped early.
    ~TrackingWorld()
    {
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
        if (syncManager)
            syncManager->shutDown();
    }
    void online(const Drive& drive) { monitor->setConnectionState(ConnectionState::connected, drive.driveID()); }
    // The requests to the path, once `count` requests in all have arrived (bounded).
    std::vector<fakecloud::RecordedRequest> requestsTo(const std::string& path, std::size_t count)
    {
        // `count` covers requests to all paths since the start or the last clear, not just those
        // to `path`. A timeout marks the test as failed but does not end it, so callers still
        // check the size of what they get.
        EXPECT_TRUE(cloud->waitForRequestCount(count, 15s)) << cloud->requests().size();
        std::vector<fakecloud::RecordedRequest> found;
        for (const auto& request : cloud->requests()) {
            // The match is exact: a path ending in "/metrics" is not taken for the device's own
            // path, and an empty path matches none of the device requests.
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }
};

// Text that is not JSON gives a discarded value instead of a parse exception, so a comparison with
// the expected body simply fails.
nlohmann::json body(const fakecloud::RecordedRequest& request) { return nlohmann::json::parse(request.body, nullptr, false); }

}  // namespace

TEST(DeviceTrackingAgent, MountsSendDeviceInformationAtOnceUnderOneTimer)
{
    TrackingWorld world;
    ASSERT_TRUE(world.cloud);
    auto first = drive("UUID-A", "ann", "acme.example.com", 7);
    auto second = drive("UUID-B", "", "acme.example.com", 7);
    world.online(*first);
    world.online(*second);

    world.agent->startTrackingDevice(*first);
    EXPECT_TRUE(world.agent->isTracking());
    auto sent = world.requestsTo("/rest/public/1.0/device/device-UUID-A", 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The whole body is compared, so an extra or missing key fails as well; the order of keys does
    // not matter.
    EXPECT_EQ(body(sent[0]), (nlohmann::json{{"Application", "OrvaneDrive"},
                                             {"clientOs", "macOS"},
                                             {"deviceType", "OVD"},
                                             {"dont_retry", true},
                                             {"supportsRemoteWipe", true},
                                             {"description", "Ann's Laptop"},
                                             {"clientOsVersion", "12"},
                                             {"clientVersion", "3.2.1-456"},
                                             {"extendedAttributes",
                                              {{"configuration", {{"connection", {{"label", "Connection"}, {"value", "Cloud"}, {"type", "string"}}}}}}},
                                             {"username", "ann"}}));

    // A second mount: its own request at once (an empty user name as empty text), still one timer.
    world.agent->startTrackingDevice(*second);
    // Two in all: the first drive's mount request and this one.
    auto secondSent = world.requestsTo("/rest/public/1.0/device/device-UUID-B", 2);
    ASSERT_EQ(secondSent.size(), 1u);
    EXPECT_EQ(body(secondSent[0])["username"], "");
    // Tracking ends with the last drive, not the first: one of two is still mounted here.
    world.agent->stopTrackingDevice(*first);
    EXPECT_TRUE(world.agent->isTracking());
    world.agent->stopTrackingDevice(*second);
    EXPECT_FALSE(world.agent->isTracking());
    EXPECT_TRUE(world.agent->trackedDrives().empty());
}

TEST(DeviceTrackingAgent, BackendChangesAreReportedOnceEach)
{
    TrackingWorld world;
    ASSERT_TRUE(world.cloud);
    auto mounted = drive("UUID-A", "ann", "acme.example.com", 7);
    world.online(*mounted);
    world.agent->startTrackingDevice(*mounted);
    const std::string path = "/rest/public/1.0/device/device-UUID-A";
    // Waits for the mount's own request, so that the next one to arrive, sent[1], is the one for
    // the configuration change.
    world.requestsTo(path, 1);

    auto appliance = std::make_shared<const BackendConfiguration>("https://box.acme.lan:8443", std::nullopt, BackendType::appliance);
    world.agent->updateDeviceConfiguration(appliance, *mounted);
    auto sent = world.requestsTo(path, 2);
    ASSERT_EQ(sent.size(), 2u);
    auto configuration = body(sent[1])["extendedAttributes"]["configuration"];
    EXPECT_EQ(configuration["connection"]["value"], "Vortiq");
    EXPECT_EQ(configuration["device"], (nlohmann::json{{"label", "Device"}, {"value", "box.acme.lan:8443"}, {"type", "string"}}));

    // The same configuration again sends nothing; back on the cloud sends at once, without "device".
    world.agent->updateDeviceConfiguration(
        std::make_shared<const BackendConfiguration>("https://box.acme.lan:8443", std::nullopt, BackendType::appliance), *mounted);
    // The call above passes a new object with the same contents as `appliance`, so configurations
    // must be compared by value, not by pointer. This one differs in both URL and type.
    world.agent->updateDeviceConfiguration(
        std::make_shared<const BackendConfiguration>("https://acme.example.com", std::nullopt, BackendType::cloud), *mounted);
    // Three are the mount, the appliance and the return to the cloud. Had the repeated
    // configuration been sent, it would be sent[2] and the "Cloud" check below would fail.
    sent = world.requestsTo(path, 3);
    ASSERT_EQ(sent.size(), 3u);
    configuration = body(sent[2])["extendedAttributes"]["configuration"];
    EXPECT_EQ(configuration["connection"]["value"], "Cloud");
    EXPECT_FALSE(configuration.contains("device"));

    // A configuration for a drive that is not tracked is kept but sends nothing.
    auto other = drive("UUID-Z", "zed", "zeta.example.com", 9);
    world.agent->updateDeviceConfiguration(appliance, *other);
    // The queue is serial, so this returns only after the blocks queued before it have run; the
    // count is read after that.
    world.workQueue->sync([] {});
    EXPECT_EQ(world.cloud->requests().size(), 3u);
}

TEST(DeviceTrackingAgent, ATickSendsDeviceInformationAndMetricsSummedPerAccount)
{
    TrackingWorld world;
    ASSERT_TRUE(world.cloud);
    auto first = drive("UUID-A", "ann", "acme.example.com", 7);
    auto second = drive("UUID-B", "ann", "acme.example.com", 7);
    auto third = drive("UUID-C", "bob", "beta.example.com", 8);
    auto failing = drive("FAILS", "cy", "gamma.example.com", 9);
    for (const auto& mounted : {first, second, third, failing}) {
        world.online(*mounted);
        world.agent->startTrackingDevice(*mounted);
    }
    // The empty path selects nothing; the call only waits for the four mount requests. Without it
    // a late one could arrive after the clear and be counted among the tick's six.
    world.requestsTo("", 4);
    world.cloud->clearRequests();

    // Runs the tick directly, so the test does not depend on the timer's interval.
    world.agent->trackDevices();
    // Four device requests and one metrics request per account that has metrics (two accounts).
    ASSERT_TRUE(world.cloud->waitForRequestCount(6, 15s)) << world.cloud->requests().size();
    std::map<std::string, fakecloud::RecordedRequest> metrics;
    for (const auto& request : world.cloud->requests()) {
        if (request.path.ends_with("/metrics"))
            metrics[request.path] = request;
    }
    // Four drives give two metrics requests: UUID-A and UUID-B share user 7 and a domain, UUID-C
    // is user 8's, and FAILS has no statistics to report.
    ASSERT_EQ(metrics.size(), 2u);
    // The account of the two "ann" drives reports through the drive whose metrics arrived first.
    const fakecloud::RecordedRequest* acme = nullptr;
    // Either path is accepted because the order in which the two drives' statistics arrive is not
    // fixed. `acme` points into `metrics`, which must not change while it is used.
    for (const auto& [path, request] : metrics) {
        if (path == "/rest/public/1.0/devices/device-UUID-A/metrics" || path == "/rest/public/1.0/devices/device-UUID-B/metrics")
            acme = &request;
    }
    ASSERT_TRUE(acme);
    EXPECT_EQ(acme->query.find("uid")->second, "7");
    std::map<std::string, std::int64_t> values;
    // The body is an array with one entry per metric, each with its type, value and date.
    for (const auto& entry : body(*acme)) {
        values[entry["metricType"]] = entry["value"];
        EXPECT_TRUE(entry["date"].is_number());
    }
    // Files add up to 10 + 10 = 20 and folders to 2 + 2 = 4, but the disk total stays 1000 rather
    // than 2000: it is not summed over an account's drives. "ignored" does not appear.
    EXPECT_EQ(values, (std::map<std::string, std::int64_t>{{"DISK_TOTAL", 1000}, {"FILE_COUNT", 20}, {"FOLDER_COUNT", 4}}));
    auto beta = metrics.find("/rest/public/1.0/devices/device-UUID-C/metrics");
    ASSERT_NE(beta, metrics.end());
    EXPECT_EQ(beta->second.query.find("uid")->second, "8");
    EXPECT_EQ(body(beta->second).size(), 3u);
    Logger::sharedLogger()->flush();
    // The unanswered FAILS request leaves its trace in the log, while the other accounts' metrics
    // still went out.
    EXPECT_NE(world.log->text().find("Error while fetching stats"), std::string::npos);
}

TEST(DeviceTrackingAgent, NothingIsSentWhileOffline)
{
    TrackingWorld world;
    ASSERT_TRUE(world.cloud);
    auto mounted = drive("UUID-A", "ann", "acme.example.com", 7);
    world.monitor->setInterfaceAvailabilityWithState(false);
    // The drive itself is marked connected, so the missing interface alone has to hold the
    // requests back.
    world.online(*mounted);
    world.agent->startTrackingDevice(*mounted);
    world.agent->trackDevices();
    world.workQueue->sync([] {});
    // The second pass covers blocks that were queued by those the first one waited for.
    world.workQueue->sync([] {});
    EXPECT_TRUE(world.cloud->requests().empty());
    Logger::sharedLogger()->flush();
    EXPECT_NE(world.log->text().find("Cannot track drive as there is no internet connection"), std::string::npos);
    EXPECT_NE(world.log->text().find("Cannot fetch device stats as there is no internet connection"), std::string::npos);
    // Being offline stops the sending, not the tracking: the drive stays on the agent's list.
    EXPECT_TRUE(world.agent->isTracking());
}

TEST(DeviceTrackingMetrics, AnAnswerWithoutAnyMetricNameIsNotSent)
{
    auto mounted = drive("UUID-Z", "ann", "a.example.com", 1);
    auto now = std::chrono::system_clock::now();
    // An unknown drive's refusal and statistics under other names only.
    EXPECT_FALSE(Metrics(*mounted, now, {{"error", {{"message", "Unknown drive"}}}}).isValid());
    // Names must match exactly: "files" does not count as "file_count".
    EXPECT_FALSE(Metrics(*mounted, now, {{"ignored", 5}, {"files", 3}}).isValid());
    EXPECT_TRUE(Metrics(*mounted, now, {{"file_count", 3}, {"memory_used", 42}}).isValid());
}

// The hybrid networking against the fake cloud and its appliance over TLS: the discovery finds the
// appliance through the cloud and stores it, the faster appliance is chosen and reported, a stopped
// appliance gives way to the cloud, a picked host is switched to, and a restart while the cloud is
// unhealthy routes through the stored appliance. The device store follows each discovered list.
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "CQRS/InMemoryRepository.h"
#include "FileSystem/Metadata/Repositories/SQLRepository.h"
#include "FileSystem/Metadata/Providers/CFSWebAPI.h"
#include "FileSystem/Networking/BackendSwitchingEvents.h"
#include "FileSystem/Networking/DKVortiqSyncedDetector.h"
#include "FileSystem/Networking/HybridNetworkingBridge.h"
#include "FileSystem/Networking/VortiqDeviceSQLiteModel.h"
#include "FileSystem/Networking/VortiqPingRequest.h"
#include "FileSystem/Transfers/Locking/FileLocksForwarder.h"
#include "FileSystem/Transfers/Locking/OVLockingGatewayBuilder.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

constexpr auto kWait = std::chrono::seconds(30);

std::shared_ptr<SQLRepository<VortiqDeviceSQLiteModel>> deviceStore(const std::filesystem::path& file)
{
    auto database = UploadDatabaseMigrator::openAndMigrate(file.string());
    EXPECT_TRUE(database);
    return std::make_shared<SQLRepository<VortiqDeviceSQLiteModel>>(
        std::make_shared<SQLiteDriver<VortiqDeviceSQLiteModel>>(*database));
}

std::vector<std::string> storedIds(VortiqDeviceRepository& repository)
{
    std::vector<std::string> ids;
    if (auto all = repository.findAll())
        for (const auto& device : *all)
            ids.push_back(device->deviceId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(VortiqDevicesProjector, EachPassStoresTheListedAndRemovesTheRest)
{
    TemporaryFolder folder;
    auto store = deviceStore(folder.path() / "uploads.sqlite");
    VortiqDevicesProjector projector(store, nullptr);
    VortiqDevice a("2.0.0", "dev-a", "10.0.0.5", "A", std::nullopt);
    VortiqDevice b("2.0.0", "dev-b", "10.0.0.6", "B", std::nullopt);
    VortiqDevice wildcard("2.0.0", "%", "10.0.0.7", "W", std::nullopt);
    projector.didDiscover({a, b});
    EXPECT_EQ(storedIds(*store), (std::vector<std::string>{"dev-a", "dev-b"}));
    projector.didDiscover({VortiqDevice("2.1.0", "dev-a", "10.0.0.9", std::nullopt, "a.example.com")});
    auto reopened = deviceStore(folder.path() / "uploads.sqlite");
    EXPECT_EQ(storedIds(*reopened), (std::vector<std::string>{"dev-a"}));
    auto found = reopened->find("dev-a");
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((**found)->ipAddress(), "10.0.0.9");
    EXPECT_EQ((**found)->deviceName(), std::nullopt) << "replaced, not merged";

    // A listed "%" and then its loss touch only the device of that id.
    projector.didDiscover({a, wildcard});
    projector.didDiscover({a});
    EXPECT_EQ(storedIds(*deviceStore(folder.path() / "uploads.sqlite")), (std::vector<std::string>{"dev-a"}));
    // A failed discovery never reaches the projector; an empty answer empties the store.
    projector.didDiscover({});
    EXPECT_TRUE(storedIds(*deviceStore(folder.path() / "uploads.sqlite")).empty());
}

// Records the device events of the gateway's domain.
class DeviceEvents final : public cqrs::EventObserver {
public:
    Status handle(const cqrs::EventPtr& event) override
    {
        std::lock_guard lock(mutex);
        if (const auto* lost = event->as<VortiqDeviceLostEvent>())
            journal.push_back("lost " + lost->deviceId);
        else if (const auto* found = event->as<VortiqDeviceDiscoveredEvent>())
            journal.push_back("found " + found->deviceId);
        return {};
    }
    std::vector<std::string> taken()
    {
        std::lock_guard lock(mutex);
        auto all = std::move(journal);
        journal.clear();
        return all;
    }
    std::mutex mutex;
    std::vector<std::string> journal;
};

TEST(NetworkingGateway, EachPassLosesTheDevicesOfTheLastOneItDoesNotList)
{
    TemporaryFolder folder;
    auto file = folder.path() / "uploads.sqlite";
    VortiqDevice a(std::string("2.0.0"), "dev-a", "127.0.0.1", std::nullopt, std::string("localhost:1"));
    VortiqDevice b(std::string("2.0.0"), "dev_b", "127.0.0.2", std::nullopt, std::nullopt);
    VortiqDevice wildcard(std::nullopt, "%", "127.0.0.3", std::nullopt, std::nullopt);
    {
        auto store = deviceStore(file);
        ASSERT_TRUE(store->save(std::make_shared<const VortiqDevice>(a)));
        ASSERT_TRUE(store->save(std::make_shared<const VortiqDevice>(b)));
    }
    // A restart knows the stored devices as the last pass.
    NetworkingGateway gateway(deviceStore(file), nullptr);
    EXPECT_EQ(gateway.recentlyDiscoveredServices(), (std::set<std::string>{"dev-a", "dev_b"}));
    auto events = std::make_shared<DeviceEvents>();
    gateway.domainBuilder()->registerObserver(events).forEvent<VortiqDeviceLostEvent>().forEvent<VortiqDeviceDiscoveredEvent>();
    auto drain = [&] { gateway.domainBuilder()->eventStore()->publishingQueue()->sync([] {}); };

    // Only A listed: B is lost before A is found, and its row goes.
    gateway.didDiscover({a});
    drain();
    EXPECT_EQ(events->taken(), (std::vector<std::string>{"lost dev_b", "found dev-a"}));
    EXPECT_EQ(storedIds(*deviceStore(file)), (std::vector<std::string>{"dev-a"}));
    // The same list again: found again, nothing lost.
    gateway.didDiscover({a});
    drain();
    EXPECT_EQ(events->taken(), (std::vector<std::string>{"found dev-a"}));
    // A device whose id is "%" and its loss touch nothing else.
    gateway.didDiscover({a, wildcard});
    gateway.didDiscover({a});
    drain();
    EXPECT_EQ(events->taken(), (std::vector<std::string>{"found dev-a", "found %", "lost %", "found dev-a"}));
    EXPECT_EQ(storedIds(*deviceStore(file)), (std::vector<std::string>{"dev-a"}));
    // An empty pass loses every device of the last one.
    gateway.didDiscover({});
    drain();
    EXPECT_EQ(events->taken(), (std::vector<std::string>{"lost dev-a"}));
    EXPECT_TRUE(storedIds(*deviceStore(file)).empty());
    EXPECT_TRUE(gateway.recentlyDiscoveredServices().empty());
    // The domain keeps no history of its events: a daemon's uptime does not grow it.
    auto history = gateway.domainBuilder()->eventStore()->loadEvents("dev-a");
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->toVector().empty());
}

TEST(NetworkingGateway, PassesFromManyThreadsAtOnceEachLoseAndFindAsAWhole)
{
    // Each pass lists a device of its own last, so the next pass always loses it: the journal splits
    // into passes (losses, then finds ending at that device), each checked against the pass before.
    NetworkingGateway gateway(std::make_shared<cqrs::InMemoryRepository<OVVortiqDevice>>(), nullptr);
    auto events = std::make_shared<DeviceEvents>();
    gateway.domainBuilder()->registerObserver(events).forEvent<VortiqDeviceLostEvent>().forEvent<VortiqDeviceDiscoveredEvent>();
    constexpr int kThreads = 8;
    constexpr int kPassesEach = 30;
    const std::vector<std::vector<std::string>> shared = {{"dev-a", "dev-b"}, {"dev-c"}, {"dev-b", "dev-c"}};
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back([&, index] {
            for (int pass = 0; pass < kPassesEach; ++pass) {
                std::vector<VortiqDevice> devices;
                for (const auto& id : shared[static_cast<size_t>(pass + index) % shared.size()])
                    devices.emplace_back(std::string("2.0.0"), id, "10.0.0.5", std::nullopt, std::nullopt);
                devices.emplace_back(std::string("2.0.0"), "pass-" + std::to_string(index) + "-" + std::to_string(pass),
                                     "10.0.0.5", std::nullopt, std::nullopt);
                gateway.didDiscover(devices);
                (void)gateway.recentlyDiscoveredServices();
            }
        });
    for (auto& thread : threads)
        thread.join();
    gateway.domainBuilder()->eventStore()->publishingQueue()->sync([] {});
    auto journal = events->taken();

    std::set<std::string> last;
    size_t at = 0;
    int passes = 0;
    while (at < journal.size()) {
        std::set<std::string> lost;
        while (at < journal.size() && journal[at].rfind("lost ", 0) == 0)
            lost.insert(journal[at++].substr(5));
        std::set<std::string> found;
        while (at < journal.size() && journal[at].rfind("found ", 0) == 0) {
            auto id = journal[at++].substr(6);
            found.insert(id);
            if (id.rfind("pass-", 0) == 0)
                break;
        }
        std::set<std::string> expectedLost;
        for (const auto& id : last)
            if (!found.contains(id))
                expectedLost.insert(id);
        ASSERT_EQ(lost, expectedLost) << "pass " << passes << ": passes interleaved";
        last = found;
        ++passes;
    }
    EXPECT_EQ(passes, kThreads * kPassesEach);
    EXPECT_EQ(gateway.recentlyDiscoveredServices(), last);
}

class HybridNetworking : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto certificate = fakecloud::makeTestCertificate(folder.path() / "tls", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        trusted = certificate->certificateFile;
        std::filesystem::create_directories(folder.path() / "root" / "Docs");
        std::ofstream(folder.path() / "root" / "Docs" / "a.txt") << "appliance bytes";
        std::filesystem::create_directories(folder.path() / "root" / "Docs" / "Sub");
        std::ofstream(folder.path() / "root" / "Docs" / "Sub" / "c.txt") << "inside";
        fakecloud::Options options{folder.path() / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        auto started = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(started) << started.error();
        cloud = std::move(*started);
        ASSERT_TRUE(cloud->startAppliance());
    }
    void TearDown() override { releaseBridge(); }
    // Stops the discovery and waits until its last run (a refresh the switching asked for keeps it) has
    // ended, so that no request of this bridge is still under way when the next starts or the test ends.
    void releaseBridge()
    {
        if (!bridge)
            return;
        bridge->backendsDiscovery().setEnabled(false);
        std::weak_ptr<VortiqServiceDiscovery> discovery = bridge->discovery();
        bridge.reset();
        EXPECT_TRUE(waitFor([&] { return discovery.expired(); }, kWait));
    }

    // dispatcherLogger: the dispatcher's log (none: no log); cloudHeaders: what the cloud backend sends.
    std::shared_ptr<HybridNetworkingBridge> makeBridge(std::shared_ptr<Logger> dispatcherLogger = nullptr,
                                                       HeaderMap cloudHeaders = {})
    {
        HybridNetworkingBridge::Collaborators collaborators;
        collaborators.cloudBackend = BackendFactory::backend(
            std::make_shared<BackendConfiguration>(cloud->baseURL(), std::move(cloudHeaders), BackendType::cloud), {}, logger,
            trusted);
        collaborators.dispatcherLogger = std::move(dispatcherLogger);
        collaborators.applianceFactory = [this](BackendConfigurationPtr configuration) {
            return std::static_pointer_cast<ConfiguredBackendService>(
                BackendFactory::backend(std::move(configuration), {}, logger, trusted));
        };
        collaborators.devicesRepository = deviceStore(folder.path() / "uploads.sqlite");
        collaborators.discoveryInterval = std::chrono::milliseconds(500);
        collaborators.reportServices = [this](const std::vector<DiscoveredService>& services) {
            std::lock_guard lock(mutex);
            reportedServices = services.size();
        };
        collaborators.connectionState = [this](ConnectionState state) {
            std::lock_guard lock(mutex);
            lastState = state;
            ++stateReports;
        };
        auto made = HybridNetworkingBridge::create(std::move(collaborators));
        made->connectivityConfiguration()->setConnectionTimeout(std::chrono::seconds(3));
        made->setBackendChanged([this](const auto& backend, bool, const auto&) {
            std::lock_guard lock(mutex);
            changes.push_back(backend->configuration()->type() == BackendType::appliance ? 1 : 0);
        });
        return made;
    }
    std::string chosen() { return bridge->supervisor().chosenBackend()->identifier(); }
    std::vector<int> reportedChanges()
    {
        std::lock_guard lock(mutex);
        return changes;
    }
    // A listing through the dispatcher; true when it answered.
    bool listThroughDispatcher()
    {
        std::promise<bool> done;
        auto future = done.get_future();
        bridge->backendsDispatcher()->jsonMetadata(
            std::make_shared<FolderListingRequest>("/Docs", false, false, false, std::nullopt),
            [&](nlohmann::json, ResponsePtr) { done.set_value(true); },
            [&](BackendError, ResponsePtr) { done.set_value(false); });
        return future.wait_for(kWait) == std::future_status::ready && future.get();
    }

    TemporaryFolder folder;
    std::filesystem::path trusted;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(Logger::Backends{});
    std::shared_ptr<HybridNetworkingBridge> bridge;
    std::mutex mutex;
    std::vector<int> changes;
    size_t reportedServices = 0;
    int stateReports = 0;
    std::optional<ConnectionState> lastState;
    std::optional<ConnectionState> state()
    {
        std::lock_guard lock(mutex);
        return lastState;
    }
};

TEST_F(HybridNetworking, FasterApplianceServesUntilItStopsAndAgainWhenPicked)
{
    // The cloud answers its pings late, so the appliance is the faster one.
    cloud->addFault({.method = "HEAD", .path = VortiqPingRequest::kEndpoint, .delay = std::chrono::milliseconds(300)});
    bridge = makeBridge();
    bridge->backendsDiscovery().setEnabled(true);
    std::string appliance = "https://localhost:" + std::to_string(cloud->appliancePort());
    ASSERT_TRUE(waitFor([&] { return chosen() == appliance; }, kWait)) << chosen();
    EXPECT_TRUE(waitFor([&] { return !reportedChanges().empty() && reportedChanges().back() == 1; }));
    EXPECT_TRUE(waitFor([&] { return state() == ConnectionState::vortiqConnected; }));
    EXPECT_TRUE(waitFor([&] { return bridge->supervisor().connectionState() == ConnectionState::vortiqConnected; }));
    // The discovered services are reported on the bridge's queue, after the choice.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return reportedServices == 2u;
    })) << "the cloud and the appliance";
    EXPECT_EQ(storedIds(*deviceStore(folder.path() / "uploads.sqlite")), (std::vector<std::string>{"vortiq-fake-1"}));
    auto discovery = cloud->requestsTo("/rest/public/1.0/desktopAppDiscovery", "GET");
    ASSERT_FALSE(discovery.empty());
    EXPECT_TRUE(discovery.front().header("X-Orvane-Client-IP"));

    cloud->clearApplianceRequests();
    ASSERT_TRUE(listThroughDispatcher());
    EXPECT_EQ(cloud->applianceRequestsTo("/api/v1/fs/Docs", "GET").size(), 1u);

    cloud->stopAppliance();
    ASSERT_TRUE(waitFor([&] { return chosen() == cloud->baseURL(); }, kWait));
    EXPECT_TRUE(waitFor([&] { return reportedChanges().back() == 0; }));
    EXPECT_TRUE(waitFor([&] { return state() == ConnectionState::connected; }));
    cloud->clearRequests();
    ASSERT_TRUE(listThroughDispatcher());
    EXPECT_EQ(cloud->requestsTo("/api/v1/fs/Docs", "GET").size(), 1u);

    ASSERT_TRUE(cloud->startAppliance());
    // Once it answers again the main strategy takes the faster appliance again.
    ASSERT_TRUE(waitFor([&] { return chosen() == appliance; }, kWait));
    EXPECT_TRUE(waitFor([&] { return reportedChanges().back() == 1; }));
    // A picked host is checked, switched to and kept while it answers.
    // Shared with the block, which may still run on the global queue when the test ends.
    auto switches = std::make_shared<std::vector<std::pair<std::string, bool>>>();
    auto switchesMutex = std::make_shared<std::mutex>();
    bridge->setBackendSwitchingStatus([switches, switchesMutex](const auto& backend, bool succeeded) {
        std::lock_guard lock(*switchesMutex);
        switches->emplace_back(backend->identifier(), succeeded);
    });
    bridge->connectToHost(cloud->baseURL());
    ASSERT_TRUE(waitFor([&] { return chosen() == cloud->baseURL(); }, kWait));
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(*switchesMutex);
        return *switches == std::vector<std::pair<std::string, bool>>{{cloud->baseURL(), true}};
    }));
    EXPECT_TRUE(waitFor([&] { return reportedChanges().back() == 0; }));
    auto discoveries = cloud->requestsTo("/rest/public/1.0/desktopAppDiscovery", "GET").size();
    ASSERT_TRUE(waitFor([&] { return cloud->requestsTo("/rest/public/1.0/desktopAppDiscovery", "GET").size() > discoveries + 1; }, kWait));
    EXPECT_EQ(chosen(), cloud->baseURL()) << "the pick holds over later discoveries";
    bridge->setBackendSwitchingStatus(nullptr);
}

TEST_F(HybridNetworking, ApplianceListingsMarkTheFoldersItKeepsSynced)
{
    auto appliance = BackendFactory::backend(
        std::make_shared<BackendConfiguration>("https://localhost:" + std::to_string(cloud->appliancePort()), HeaderMap{},
                                               BackendType::appliance),
        {}, logger, trusted);
    DKVortiqSyncedDetector detector(nullptr, [] { return true; }, "drive-1");
    CFSWebAPI api(appliance, nullptr, std::nullopt,
                  [&](const std::string& path, const URLResponse& response) { detector.detectSyncedFolder(path, response); });
    auto list = [&](const std::string& path) {
        std::optional<std::string> eTag;
        std::optional<Error> error;
        bool listed = api.listFolder(path, eTag, error).has_value();
        EXPECT_FALSE(error) << path << ": " << (error ? error->message : "");
        return listed;
    };
    cloud->setApplianceSyncedFolders({"/Docs"});
    ASSERT_TRUE(list("/Docs"));
    EXPECT_EQ(detector.vortiqSyncedContainer().syncedFoldersForDriveId("drive-1"), (std::vector<std::string>{"/Docs"}));
    ASSERT_TRUE(list("/Docs/Sub"));
    EXPECT_EQ(detector.vortiqSyncedContainer().syncedFoldersForDriveId("drive-1"), (std::vector<std::string>{"/Docs"}));
    // The appliance no longer keeps it: listing anything inside ends the synced state.
    cloud->setApplianceSyncedFolders({});
    ASSERT_TRUE(list("/Docs/Sub"));
    EXPECT_TRUE(detector.vortiqSyncedContainer().syncedFoldersForDriveId("drive-1").empty());
}

TEST_F(HybridNetworking, LockingGatewayPutsItsTokenOnTheDispatchersUploads)
{
    bridge = makeBridge();
    locking::FileLockingEnvironment environment;
    environment.renewalTimerQueue = DispatchQueue::createSerial("com.orvane.test.renewal");
    auto forwarder = std::make_shared<FileLocksForwarder>(DispatchQueue::createSerial("com.orvane.test.forwarder"),
                                                          [](const std::string&, const nlohmann::json&) {}, "drive-1");
    auto gateway = OVLockingGatewayBuilder::lockingGateway("1", bridge->backendsDispatcher(), nullptr, forwarder, nullptr,
                                                           true, environment, locking::Seconds(0));
    auto locked = std::make_shared<std::promise<bool>>();
    gateway->lockFile("/Docs/a.txt", nullptr, [locked](bool success, auto, auto) { locked->set_value(success); });
    auto lockedFuture = locked->get_future();
    ASSERT_EQ(lockedFuture.wait_for(kWait), std::future_status::ready);
    ASSERT_TRUE(lockedFuture.get());
    auto uploadToken = [&]() -> std::optional<std::string> {
        cloud->clearRequests();
        auto local = folder.path() / "upload.txt";
        std::ofstream(local) << "new contents";
        auto done = std::make_shared<std::promise<void>>();
        bridge->backendsDispatcher()->jsonUpload(
            std::make_shared<FileUploadRequest>("/Docs/a.txt", local, "Mon, 01 Jan 2024 00:00:00 GMT", std::nullopt), nullptr,
            [done](nlohmann::json, ResponsePtr) { done->set_value(); }, [done](BackendError, ResponsePtr) { done->set_value(); });
        EXPECT_EQ(done->get_future().wait_for(kWait), std::future_status::ready);
        auto recorded = cloud->requestsTo("/api/v1/fs-content/Docs/a.txt");
        return recorded.empty() ? std::nullopt : recorded.back().header("X-Orvane-Lock-Token");
    };
    EXPECT_EQ(uploadToken(), std::nullopt) << "no gateway given yet";
    bridge->setLockingGateway(gateway);
    EXPECT_EQ(bridge->lockingGateway(), gateway);
    auto token = uploadToken();
    ASSERT_TRUE(token);
    EXPECT_FALSE(token->empty());
    bridge->setLockingGateway(nullptr);
    EXPECT_EQ(uploadToken(), token) << "clearing the gateway removes no middleware";
}

TEST_F(HybridNetworking, TheDispatchersLogHoldsEachRequestItPerformsWithoutItsToken)
{
    // The daemon's log of the dispatcher, as the daemon's log factory makes it.
    auto loggers = std::make_shared<ZDLoggerFactory>(
        std::make_shared<DKDiagnosticLoggingConfiguration>(folder.path() / "Logs", std::nullopt));
    auto dispatcherLogger = loggers->loggerWithLogFileName("backends-dispatcher.log");
    const std::string token = "OAUTH oauth_token=secret-token-4711,oauth_version=2.0";
    bridge = makeBridge(dispatcherLogger, HeaderMap{{"Authorization", token}});
    ASSERT_TRUE(listThroughDispatcher());
    auto sent = cloud->requestsTo("/api/v1/fs/Docs", "GET");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().header("Authorization"), token) << "the request carried the token";

    const auto log = folder.path() / "Logs" / "diagnostic" / "generic" / "backends-dispatcher.log";
    std::string text;
    EXPECT_TRUE(waitFor([&] {
        dispatcherLogger->flush();
        auto read = readWholeFile(log);
        text = read ? *read : std::string();
        return text.find("Performing request") != std::string::npos;
    })) << text;
    EXPECT_NE(text.find("[Debug] Performing request"), std::string::npos) << text;
    EXPECT_NE(text.find("/api/v1/fs/Docs"), std::string::npos) << text;
    EXPECT_NE(text.find(cloud->baseURL()), std::string::npos) << "the chosen backend is named: " << text;
    EXPECT_EQ(text.find("secret-token-4711"), std::string::npos) << text;
    EXPECT_EQ(text.find("Authorization"), std::string::npos) << text;
}

TEST_F(HybridNetworking, ConnectionStateReachesTheMonitorAndTheHostOncePerChange)
{
    bridge = makeBridge();
    // One configuration for every check: the cloud's time-out reaches the discovery's and the switching's.
    EXPECT_EQ(bridge->discovery()->connectionsHelper()->configuration(), bridge->connectivityConfiguration());
    const auto& store = bridge->networkingGateway()->domainBuilder()->eventStore();
    auto publishState = [&](ConnectionState state) {
        ConnectionStateUpdatedEvent event;
        event.connectionState = state;
        event.currentBackendId = cloud->baseURL();
        store->publish(std::move(event));
    };
    EXPECT_EQ(bridge->supervisor().connectionState(), ConnectionState::connected) << "before any state";
    publishState(ConnectionState::vortiqLimitedAccess);
    publishState(ConnectionState::vortiqLimitedAccess);
    store->publishingQueue()->sync([] {});
    // The supervisor keeps the state as well.
    EXPECT_EQ(bridge->supervisor().connectionState(), ConnectionState::vortiqLimitedAccess);
    EXPECT_TRUE(waitFor([&] { return reportedChanges().size() == 1; }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(stateReports, 1) << "the same state twice is applied once";
        EXPECT_EQ(lastState, ConnectionState::vortiqLimitedAccess);
    }
    publishState(ConnectionState::connected);
    EXPECT_TRUE(waitFor([&] { return reportedChanges().size() == 2; }));
    store->publishingQueue()->sync([] {});
    EXPECT_EQ(bridge->supervisor().connectionState(), ConnectionState::connected);
    // A switch result for a backend no longer discovered tells the host nothing.
    auto told = std::make_shared<std::atomic<int>>(0);
    bridge->setBackendSwitchingStatus([told](const auto&, bool) { ++*told; });
    BackendSwitchingFailedEvent failed;
    failed.backendIdentifier = "https://gone.test";
    store->publish(std::move(failed));
    store->publishingQueue()->sync([] {});
    EXPECT_EQ(*told, 0);
    bridge->setBackendSwitchingStatus(nullptr);
    std::lock_guard lock(mutex);
    EXPECT_EQ(stateReports, 2);
}

TEST_F(HybridNetworking, RestartWithUnhealthyCloudRoutesThroughStoredAppliance)
{
    cloud->addFault({.method = "HEAD", .path = VortiqPingRequest::kEndpoint, .delay = std::chrono::milliseconds(300)});
    bridge = makeBridge();
    bridge->backendsDiscovery().setEnabled(true);
    std::string appliance = "https://localhost:" + std::to_string(cloud->appliancePort());
    ASSERT_TRUE(waitFor([&] { return chosen() == appliance; }, kWait));
    releaseBridge();

    cloud->clearFaults();
    cloud->addFault({.method = "HEAD", .path = VortiqPingRequest::kEndpoint, .status = 503});
    cloud->clearRequests();
    bridge = makeBridge();
    bridge->backendsDiscovery().setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return chosen() == appliance; }, kWait));
    EXPECT_TRUE(cloud->requestsTo("/rest/public/1.0/desktopAppDiscovery").empty()) << "devices came from the store";
    // Routed through the appliance, which answers online: connected through it.
    EXPECT_TRUE(waitFor([&] { return state() == ConnectionState::vortiqConnected; }));
    cloud->clearApplianceRequests();
    ASSERT_TRUE(listThroughDispatcher());
    EXPECT_EQ(cloud->applianceRequestsTo("/api/v1/fs/Docs", "GET").size(), 1u);
}

}  // namespace

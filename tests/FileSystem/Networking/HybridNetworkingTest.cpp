// The hybrid networking against the fake cloud and its appliance over TLS: the discovery finds the
// appliance through the cloud and stores it, the faster appliance is chosen and reported, a stopped
// appliance gives way to the cloud, a picked host is switched to, and a restart while the cloud is
// unhealthy routes through the stored appliance. The device store follows each discovered list.
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "FileSystem/Metadata/Repositories/SQLRepository.h"
#include "FileSystem/Networking/HybridNetworkingBridge.h"
#include "FileSystem/Networking/VortiqDeviceSQLiteModel.h"
#include "FileSystem/Networking/VortiqPingRequest.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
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

class HybridNetworking : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto certificate = fakecloud::makeTestCertificate(folder.path() / "tls", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        trusted = certificate->certificateFile;
        std::filesystem::create_directories(folder.path() / "root" / "Docs");
        std::ofstream(folder.path() / "root" / "Docs" / "a.txt") << "appliance bytes";
        fakecloud::Options options{folder.path() / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        auto started = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(started) << started.error();
        cloud = std::move(*started);
        ASSERT_TRUE(cloud->startAppliance());
    }
    void TearDown() override
    {
        if (bridge)
            bridge->backendsDiscovery().setEnabled(false);
        bridge.reset();
    }

    std::shared_ptr<HybridNetworkingBridge> makeBridge()
    {
        HybridNetworkingBridge::Collaborators collaborators;
        collaborators.cloudBackend = BackendFactory::backend(
            std::make_shared<BackendConfiguration>(cloud->baseURL(), HeaderMap{}, BackendType::cloud), {}, logger, trusted);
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
    // It answers again but the cloud stays until the user picks the appliance.
    ASSERT_TRUE(waitFor([&] { return bridge->discoveredServicesProvider()->statusForService(appliance) == ServiceStatus::online; }, kWait));
    EXPECT_EQ(chosen(), cloud->baseURL());
    bridge->connectToHost("localhost:" + std::to_string(cloud->appliancePort()));
    EXPECT_EQ(chosen(), appliance);
    EXPECT_TRUE(waitFor([&] { return reportedChanges().back() == 1; }));
}

TEST_F(HybridNetworking, RestartWithUnhealthyCloudRoutesThroughStoredAppliance)
{
    cloud->addFault({.method = "HEAD", .path = VortiqPingRequest::kEndpoint, .delay = std::chrono::milliseconds(300)});
    bridge = makeBridge();
    bridge->backendsDiscovery().setEnabled(true);
    std::string appliance = "https://localhost:" + std::to_string(cloud->appliancePort());
    ASSERT_TRUE(waitFor([&] { return chosen() == appliance; }, kWait));
    bridge->backendsDiscovery().setEnabled(false);
    bridge.reset();

    cloud->clearFaults();
    cloud->addFault({.method = "HEAD", .path = VortiqPingRequest::kEndpoint, .status = 503});
    cloud->clearRequests();
    bridge = makeBridge();
    bridge->backendsDiscovery().setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return chosen() == appliance; }, kWait));
    EXPECT_TRUE(cloud->requestsTo("/rest/public/1.0/desktopAppDiscovery").empty()) << "devices came from the store";
    EXPECT_TRUE(waitFor([&] { return state() == ConnectionState::vortiqLimitedAccess; }));
    cloud->clearApplianceRequests();
    ASSERT_TRUE(listThroughDispatcher());
    EXPECT_EQ(cloud->applianceRequestsTo("/api/v1/fs/Docs", "GET").size(), 1u);
}

}  // namespace

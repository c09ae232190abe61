// The health check and the latency measurement against the fake cloud and its fake appliance over TLS:
// the status of every kind of answer, the unsupported appliance that is never contacted, the second try
// of an appliance on its IP address, and the averages of the available services only. The version rule
// of appliances is a table of its own.
#include <future>

#include <gtest/gtest.h>

#include "CQRS/InMemoryRepository.h"
#include "FileSystem/Networking/HealthCheck.h"
#include "FileSystem/Networking/MeasureLatency.h"
#include "FileSystem/Networking/NetworkAdaptersProvider.h"
#include "FileSystem/Networking/VortiqServiceDiscovery.h"
#include "FileSystem/Networking/VortiqPingRequest.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

constexpr auto kWait = std::chrono::seconds(20);

template <class T>
std::optional<T> waited(std::future<T>& future)
{
    if (future.wait_for(kWait) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

class ServiceHealth : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto certificate = fakecloud::makeTestCertificate(folder.path() / "tls", "cloud", {"localhost", "appliance.invalid"},
                                                          {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        trusted = certificate->certificateFile;
        fakecloud::Options options{folder.path() / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        auto started = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(started) << started.error();
        cloud = std::move(*started);
        ASSERT_TRUE(cloud->startAppliance());
        configuration->setConnectionTimeout(std::chrono::seconds(3));
    }

    BackendPtr backend(std::string baseURL, BackendType type, std::optional<std::string> version = "2.0.0")
    {
        std::set<int> acceptable;
        for (int code = 200; code <= 499; ++code)
            acceptable.insert(code);
        auto backendConfiguration = std::make_shared<BackendConfiguration>(
            std::move(baseURL), "127.0.0.1", HeaderMap{}, acceptable, type,
            std::vector<AdditionalParams>{{AdditionalParams::includeAdditionalHeaders}}, "box",
            version ? std::optional<VersionNumber>(VersionNumber{*version, "."}) : std::nullopt);
        return BackendFactory::backend(backendConfiguration, {}, logger, trusted);
    }
    BackendPtr appliance(std::optional<std::string> version = "2.0.0")
    {
        return backend(cloud->applianceURL(), BackendType::appliance, std::move(version));
    }
    BackendPtr cloudBackend() { return backend(cloud->baseURL(), BackendType::cloud, std::nullopt); }

    ServiceStatus check(const BackendPtr& service)
    {
        std::promise<ServiceStatus> promise;
        auto future = promise.get_future();
        helper->checkHealth(service, DispatchQueue::global(), [&](ServiceStatus status) { promise.set_value(status); });
        return waited(future).value_or(ServiceStatus::undetermined);
    }
    std::vector<DiscoveredService> healthOf(std::vector<ConnectionsHelper::Backend> backends)
    {
        std::promise<std::vector<DiscoveredService>> promise;
        auto future = promise.get_future();
        HealthCheck(logger, DispatchQueue::createSerial("test.health"), DispatchQueue::global(), helper)
            .perform(std::move(backends), [&](auto services) { promise.set_value(std::move(services)); });
        return waited(future).value_or(std::vector<DiscoveredService>{});
    }
    std::vector<DiscoveredService> latencyOf(std::vector<DiscoveredService> services)
    {
        std::promise<std::vector<DiscoveredService>> promise;
        auto future = promise.get_future();
        MeasureLatency(logger, DispatchQueue::createSerial("test.latency"), helper)
            .perform(std::move(services), [&](auto measured) { promise.set_value(std::move(measured)); });
        return waited(future).value_or(std::vector<DiscoveredService>{});
    }

    TemporaryFolder folder;
    std::filesystem::path trusted;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(Logger::Backends{});
    std::shared_ptr<ConnectivityConfiguration> configuration = std::make_shared<ConnectivityConfiguration>();
    std::shared_ptr<ConnectionsHelper> helper =
        std::make_shared<ConnectionsHelper>(configuration, VortiqVersionValidator(), logger);
};

TEST_F(ServiceHealth, ApplianceStatusFollowsItsAnswer)
{
    struct Case {
        const char* name;
        std::string mode;
        int faultStatus;
        bool stopped;
        ServiceStatus expected;
    };
    const std::vector<Case> cases{
        {"online", "online", 0, false, ServiceStatus::online},
        {"offline", "offline", 0, false, ServiceStatus::offline},
        {"out of order", "out_of_order", 0, false, ServiceStatus::unhealthy},
        {"no mode header", "", 0, false, ServiceStatus::online},
        {"unknown mode", "maintenance", 0, false, ServiceStatus::online},
        {"server error", "online", 503, false, ServiceStatus::unhealthy},
        // 404 is an acceptable status of the backend (it answered): the ping was not fit.
        {"not found", "online", 404, false, ServiceStatus::unhealthy},
        {"no answer", "online", 0, true, ServiceStatus::unreachable},
    };
    auto service = appliance();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        cloud->setApplianceMode(each.mode);
        cloud->clearApplianceFaults();
        if (each.faultStatus)
            cloud->addApplianceFault({.method = "HEAD", .path = VortiqPingRequest::kEndpoint, .status = each.faultStatus});
        if (each.stopped)
            cloud->stopAppliance();
        EXPECT_EQ(check(service), each.expected);
        if (each.stopped) {
            ASSERT_TRUE(cloud->startAppliance());
        }
    }
    auto pings = cloud->applianceRequestsTo(VortiqPingRequest::kEndpoint, "HEAD");
    ASSERT_FALSE(pings.empty());
    EXPECT_EQ(pings.front().header("Cache-Control"), "no-cache, no-store, must-revalidate");
    EXPECT_EQ(pings.front().header("Pragma"), "no-cache");
}

TEST_F(ServiceHealth, UnsupportedApplianceIsNeverContacted)
{
    for (std::optional<std::string> version : {std::optional<std::string>("1.9.9"), std::optional<std::string>("abc"),
                                               std::optional<std::string>()}) {
        SCOPED_TRACE(version.value_or("none"));
        EXPECT_EQ(check(appliance(version)), ServiceStatus::unsupported);
    }
    EXPECT_TRUE(cloud->applianceRequests().empty());
    EXPECT_EQ(check(appliance("10.0.0")), ServiceStatus::online);
}

TEST(ServiceHealthAnswers, FailuresGiveUnreachableUnlessServerError)
{
    struct Case {
        int errorCode;
        std::optional<int> status;
        ServiceStatus expected;
    };
    for (const auto& each : std::vector<Case>{{-999, std::nullopt, ServiceStatus::undetermined},
                                              {-999, 503, ServiceStatus::undetermined},
                                              {-1004, std::nullopt, ServiceStatus::unreachable},
                                              {1, 404, ServiceStatus::unreachable},
                                              {1, 503, ServiceStatus::unhealthy},
                                              {1, 522, ServiceStatus::unhealthy},
                                              {1, 599, ServiceStatus::unhealthy},
                                              {1, 520, ServiceStatus::unreachable},
                                              {1, 600, ServiceStatus::unreachable}}) {
        URLResponse response;
        if (each.status)
            response.statusCode = *each.status;
        EXPECT_EQ(ConnectionsHelper::statusOfFailure(each.errorCode, each.status ? &response : nullptr), each.expected)
            << each.errorCode << " " << each.status.value_or(0);
    }
    URLResponse answered;
    for (int status : {200, 204, 209}) {
        answered.statusCode = status;
        EXPECT_EQ(ConnectionsHelper::statusOfAnswer(&answered), ServiceStatus::online) << status;
    }
    answered.statusCode = 210;
    EXPECT_EQ(ConnectionsHelper::statusOfAnswer(&answered), ServiceStatus::unhealthy);
    EXPECT_EQ(ConnectionsHelper::statusOfAnswer(nullptr), ServiceStatus::unhealthy);
}

TEST_F(ServiceHealth, ApplianceIsTriedOnItsAddressAndStaysThereWhenThatAnswers)
{
    // The host name does not resolve; the address serves the same certificate.
    auto byAddress = backend("https://appliance.invalid:" + std::to_string(cloud->appliancePort()), BackendType::appliance);
    auto lost = appliance();
    auto cloudService = cloudBackend();
    // The cloud answers after the time-out of the check.
    cloud->addFault({.method = "HEAD", .path = VortiqPingRequest::kEndpoint, .delay = std::chrono::seconds(5)});
    cloud->stopAppliance();
    auto services = healthOf({cloudService, lost});
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].status, ServiceStatus::unreachable);
    EXPECT_EQ(services[1].status, ServiceStatus::unreachable);
    EXPECT_EQ(lost->configuration()->connectionType(), BackendConfiguration::ConnectionType::domainBased);
    EXPECT_EQ(cloud->requestsTo(VortiqPingRequest::kEndpoint, "HEAD").size(), 1u) << "the cloud is checked once";

    // An address that is not an IP literal is never tried.
    auto unresolvable = std::make_shared<BackendConfiguration>(
        "https://appliance.invalid:" + std::to_string(cloud->appliancePort()), "localhost", HeaderMap{}, std::set<int>{200},
        BackendType::appliance, std::vector<AdditionalParams>{}, std::nullopt, VersionNumber{"2.0.0", "."});
    auto named = BackendFactory::backend(unresolvable, {}, logger, trusted);
    ASSERT_TRUE(cloud->startAppliance());
    services = healthOf({named});
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].status, ServiceStatus::unreachable);
    EXPECT_EQ(named->configuration()->connectionType(), BackendConfiguration::ConnectionType::domainBased);
    EXPECT_TRUE(cloud->applianceRequests().empty());

    services = healthOf({byAddress});
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].status, ServiceStatus::online);
    EXPECT_EQ(byAddress->configuration()->connectionType(), BackendConfiguration::ConnectionType::ipBased);
}

TEST_F(ServiceHealth, LatencyIsMeasuredForAvailableServicesOnly)
{
    auto online = appliance();
    auto down = appliance();
    auto refused = cloudBackend();
    std::vector<DiscoveredService> services{{online, ServiceStatus::online},
                                            {refused, ServiceStatus::unhealthy}};
    auto measured = latencyOf(services);
    ASSERT_EQ(measured.size(), 2u);
    ASSERT_TRUE(measured[0].latency);
    EXPECT_GT(*measured[0].latency, 0);
    EXPECT_FALSE(measured[1].latency);
    EXPECT_EQ(cloud->applianceRequestsTo(VortiqPingRequest::kEndpoint, "HEAD").size(),
              static_cast<size_t>(MeasureLatency::kPingsPerBackend));
    EXPECT_TRUE(cloud->requestsTo(VortiqPingRequest::kEndpoint).empty());

    cloud->stopAppliance();
    measured = latencyOf({{down, ServiceStatus::offline}});
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].latency, 0.0) << "no ping succeeded";

    measured = latencyOf({{refused, ServiceStatus::unreachable}});
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_FALSE(measured[0].latency);
}

TEST_F(ServiceHealth, DiscoveryWhileOffOrWithNoApplianceListedFindsTheCloudAlone)
{
    // What the discovery's listener saw, shared with callbacks that may outlive a failing test.
    struct Seen {
        std::mutex mutex;
        std::vector<std::vector<std::string>> results;
    };
    auto seen = std::make_shared<Seen>();
    auto discovery = VortiqServiceDiscovery::create(
        {.headers = {},
         .backend = cloudBackend(),
         .connectivityConfiguration = configuration,
         .callbackQueue = DispatchQueue::createSerial("test.discovery.callbacks"),
         .backendFactory =
             [logger = logger, trusted = trusted](BackendConfigurationPtr made) {
                 return std::static_pointer_cast<ConfiguredBackendService>(
                     BackendFactory::backend(std::move(made), {}, logger, trusted));
             },
         .discoveryInterval = std::chrono::seconds(900),
         .discoveredServicesProvider = std::make_shared<DiscoveredServicesProvider>(),
         .devicesRepository = std::make_shared<cqrs::InMemoryRepository<OVVortiqDevice>>(),
         .adapters = std::make_shared<NetworkAdaptersProvider>(),
         .logger = nullptr,
         .hasInternetConnection = nullptr});
    discovery->registerListener([seen](const std::vector<DiscoveredService>& services, auto) {
        std::vector<std::string> ids;
        for (const auto& service : services)
            ids.push_back(service.backend->identifier());
        std::lock_guard lock(seen->mutex);
        seen->results.push_back(ids);
    });
    auto refreshed = [&]() -> std::optional<std::vector<std::string>> {
        auto done = std::make_shared<std::promise<bool>>();
        discovery->refresh([done](bool success) { done->set_value(success); });
        auto future = done->get_future();
        if (future.wait_for(kWait) != std::future_status::ready || !future.get())
            return std::nullopt;
        std::lock_guard lock(seen->mutex);  // the listener ran before the completion
        return seen->results.back();
    };
    const std::vector<std::string> cloudAlone = {cloud->baseURL()};
    const char* kDiscoveryPath = "/rest/public/1.0/desktopAppDiscovery";

    // Off: the cloud alone, and the cloud is not asked for appliances.
    EXPECT_EQ(refreshed(), cloudAlone);
    EXPECT_TRUE(cloud->requestsTo(kDiscoveryPath, "GET").empty());

    // On, with the cloud listing no appliance: the cloud alone, after asking.
    cloud->setDiscoveredDevices(nlohmann::json::array());
    discovery->setEnabled(true);
    discovery->setEnabled(true);
    EXPECT_NE(discovery->status(), VortiqServiceDiscoveryStatus::stopped);
    ASSERT_TRUE(waitFor([&] { return !cloud->requestsTo(kDiscoveryPath, "GET").empty(); }, kWait));
    auto asked = cloud->requestsTo(kDiscoveryPath, "GET").size();
    EXPECT_EQ(refreshed(), cloudAlone);
    EXPECT_GT(cloud->requestsTo(kDiscoveryPath, "GET").size(), asked);

    // Off again: the runs under way end, and the discovery with them.
    discovery->setEnabled(false);
    EXPECT_EQ(discovery->status(), VortiqServiceDiscoveryStatus::stopped);
    std::weak_ptr<VortiqServiceDiscovery> released = discovery;
    discovery.reset();
    EXPECT_TRUE(waitFor([&] { return released.expired(); }, kWait));
}

TEST(VortiqVersionValidator, AcceptsWellFormedVersionsFromTwoOn)
{
    using Kind = VersionValidationFailureReason::Kind;
    struct Case {
        std::optional<std::string> version;
        std::string separator;
        std::optional<Kind> failure;
    };
    const std::vector<Case> cases{
        {"2.0", ".", std::nullopt},          {"1.9.9", ".", Kind::unsupportedVersion},
        {"10.0.0", ".", std::nullopt},       {"2.0.0.0", ".", std::nullopt},
        {"2.0.0.1.0", ".", Kind::invalidVersion}, {"1", ".", Kind::invalidVersion},
        {"1..2", ".", Kind::invalidVersion}, {"1.2a", ".", Kind::invalidVersion},
        {"", ".", Kind::invalidVersion},     {"+2.0.0", ".", Kind::unsupportedVersion},
        {"2.-1.0", ".", Kind::unsupportedVersion}, {"2-1", "-", std::nullopt},          {"99999999999999999999.0", ".", Kind::invalidVersion},
        {std::nullopt, ".", Kind::missingVersion},
    };
    VortiqVersionValidator validator;
    for (const auto& each : cases) {
        auto version = each.version ? std::optional<VersionNumber>(VersionNumber{*each.version, each.separator})
                                    : std::nullopt;
        auto reason = validator.validate(version);
        EXPECT_EQ(reason ? std::optional<Kind>(reason->kind) : std::nullopt, each.failure) << each.version.value_or("none");
    }
    EXPECT_EQ(validator.validate(VersionNumber{"1.9", "."})->errorDescription(), "Version '1.9' is not supported.");
    EXPECT_EQ(validator.validate(VersionNumber{"abc", "."})->errorDescription(), "Version 'abc' is invalid.");
    EXPECT_EQ(validator.validate(std::nullopt)->errorDescription(), "Version is missing.");
    EXPECT_EQ(*validator.validate(VersionNumber{"1.9", "."}), *validator.validate(VersionNumber{"1-9", "-"}));
}

}  // namespace

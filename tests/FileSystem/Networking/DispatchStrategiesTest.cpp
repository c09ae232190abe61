// The choice of backend: each strategy as a table over the same services, the chain and the main
// strategy's assembly, the services store's merge and failure counts, and the supervisor's choice,
// reports and returns to the cloud.
#include <atomic>

#include <gtest/gtest.h>

#include "FileSystem/Networking/DispatcherStrategiesSupervisor.h"
#include "FileSystem/Networking/FixedBackendDispatcherStrategy.h"
#include "FileSystem/Networking/MainDispatcherStrategy.h"
#include "FileSystem/Networking/VortiqPingRequest.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/support/WaitFor.h"

namespace {

using Backend = std::shared_ptr<ConfiguredBackendService>;

Backend makeBackend(const std::string& url, BackendType type, const std::string& ip = "")
{
    auto configuration = std::make_shared<BackendConfiguration>(url, ip, HeaderMap{}, std::set<int>{200}, type,
                                                                std::vector<AdditionalParams>{}, std::nullopt,
                                                                VersionNumber{"2.0.0", "."});
    return BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
}

DiscoveredService service(const Backend& backend, ServiceStatus status, std::optional<double> latency = std::nullopt)
{
    DiscoveredService made(backend, status);
    made.latency = latency;
    return made;
}

std::vector<std::string> urls(const std::vector<DiscoveredService>& services)
{
    std::vector<std::string> result;
    for (const auto& each : services)
        result.push_back(each.backend->identifier());
    return result;
}

class FixedAdapters final : public NetworkAdaptersProviderProtocol {
public:
    explicit FixedAdapters(std::vector<std::pair<std::string, std::string>> adapters)
    {
        for (const auto& [ip, mask] : adapters)
            m_adapters.push_back({"eth0", *IPAddressFactory::make(ip), *IPAddressFactory::make(mask)});
    }
    std::vector<NetworkAdapter> fetchNetworkAdapters() const override { return m_adapters; }

private:
    std::vector<NetworkAdapter> m_adapters;
};

// A strategy that records whether it was asked.
class Counting final : public DispatcherStrategy {
public:
    std::vector<DiscoveredService> process(const Backend&, const std::vector<DiscoveredService>& services) override
    {
        ++calls;
        return services;
    }
    std::atomic<int> calls{0};
};

class Strategies : public ::testing::Test {
protected:
    Backend cloud = makeBackend("https://cloud.test", BackendType::cloud);
    Backend near = makeBackend("https://near.test", BackendType::appliance, "10.1.2.3");
    Backend far = makeBackend("https://far.test", BackendType::appliance, "10.2.0.7");
    Backend named = makeBackend("https://named.test", BackendType::appliance, "box.example.com");
    Backend six = makeBackend("https://six.test", BackendType::appliance, "fd00::5");
};

TEST_F(Strategies, EachStrategyKeepsAndOrdersAsItsRuleSays)
{
    std::vector<DiscoveredService> all{service(far, ServiceStatus::offline, 1), service(cloud, ServiceStatus::online, 40),
                                       service(near, ServiceStatus::online, 12), service(named, ServiceStatus::online),
                                       service(six, ServiceStatus::online, 5)};
    auto adapters = std::make_shared<FixedAdapters>(std::vector<std::pair<std::string, std::string>>{
        {"10.1.9.9", "255.255.0.0"}, {"192.168.1.4", "255.255.255.0"}});
    struct Case {
        const char* name;
        DispatcherStrategyPtr strategy;
        Backend current;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"fixed", std::make_shared<FixedBackendDispatcherStrategy>(near), cloud, {"https://near.test"}},
        {"fixed, not listed", std::make_shared<FixedBackendDispatcherStrategy>(makeBackend("https://gone.test", BackendType::appliance)),
         cloud, {}},
        {"stick on an appliance", std::make_shared<StickToVortiqDispatcherStrategy>(), near, {}},
        {"stick on the cloud", std::make_shared<StickToVortiqDispatcherStrategy>(), cloud,
         {"https://far.test", "https://cloud.test", "https://near.test", "https://named.test", "https://six.test"}},
        // The IPv6 appliance has no IPv6 adapter, the named one no address, the far one another subnet.
        {"same subnet", std::make_shared<SameSubnetDispatcherStrategy>(adapters, nullptr), cloud,
         {"https://cloud.test", "https://near.test"}},
        {"same subnet, no adapter",
         std::make_shared<SameSubnetDispatcherStrategy>(std::make_shared<FixedAdapters>(
                                                            std::vector<std::pair<std::string, std::string>>{}),
                                                        nullptr),
         cloud, {"https://cloud.test"}},
        {"same subnet, narrower mask",
         std::make_shared<SameSubnetDispatcherStrategy>(std::make_shared<FixedAdapters>(std::vector<std::pair<std::string, std::string>>{
                                                            {"10.1.9.9", "255.255.255.0"}, {"fd00::1", "ffff::"}}),
                                                        nullptr),
         cloud, {"https://cloud.test", "https://six.test"}},
        // Online by latency (unmeasured last), then offline.
        {"latency", std::make_shared<LatencyBasedDispatcherStrategy>(), cloud,
         {"https://six.test", "https://near.test", "https://cloud.test", "https://named.test", "https://far.test"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(urls(each.strategy->process(each.current, all)), each.expected);
    }
}

TEST_F(Strategies, LatencyKeepsInputOrderOfEqualServices)
{
    auto other = makeBackend("https://other.test", BackendType::appliance, "10.1.2.4");
    LatencyBasedDispatcherStrategy latency;
    EXPECT_EQ(urls(latency.process(cloud, {service(near, ServiceStatus::online), service(other, ServiceStatus::online),
                                           service(cloud, ServiceStatus::online, 90)})),
              (std::vector<std::string>{"https://cloud.test", "https://near.test", "https://other.test"}));
}

TEST_F(Strategies, ChainStopsAtAnEmptyAnswerAndMainChainFollowsItsFlags)
{
    ChainedDispatcherStrategy chain;
    auto after = std::make_shared<Counting>();
    chain.set({std::make_shared<StickToVortiqDispatcherStrategy>(), after});
    EXPECT_TRUE(chain.process(near, {service(cloud, ServiceStatus::online)}).empty());
    EXPECT_EQ(after->calls, 0);
    EXPECT_EQ(chain.process(cloud, {service(cloud, ServiceStatus::online)}).size(), 1u);
    EXPECT_EQ(after->calls, 1);

    MainDispatcherStrategy main(std::make_shared<FixedAdapters>(std::vector<std::pair<std::string, std::string>>{}), nullptr);
    struct Case {
        bool sticks;
        bool sameSubnet;
        std::vector<DispatcherStrategyPtr> expected;
    };
    for (const auto& each : std::vector<Case>{
             {true, false, {main.stickToVortiqStrategy(), main.latencyBasedStrategy()}},
             {true, true, {main.stickToVortiqStrategy(), main.sameSubnetsStrategy(), main.latencyBasedStrategy()}},
             {false, true, {main.sameSubnetsStrategy(), main.latencyBasedStrategy()}},
             {false, false, {main.latencyBasedStrategy()}}}) {
        main.setSticksToVortiq(each.sticks);
        main.setRequiresSameSubnet(each.sameSubnet);
        main.rebuildChain();
        EXPECT_EQ(main.chain(), each.expected) << each.sticks << each.sameSubnet;
    }
    // Without adapters the same-subnet filter keeps the cloud only, whatever is faster.
    main.setSticksToVortiq(true);
    main.setRequiresSameSubnet(true);
    main.rebuildChain();
    EXPECT_EQ(urls(main.process(cloud, {service(near, ServiceStatus::online, 1), service(cloud, ServiceStatus::online, 50)})),
              (std::vector<std::string>{"https://cloud.test"}));
}

TEST_F(Strategies, ProviderMergesKeepingKnownServicesAndCountsFailures)
{
    DiscoveredServicesProvider provider;
    std::atomic<int> notified{0};
    std::atomic<size_t> lastCount{99};
    provider.addObserver([&](const auto& services) {
        lastCount = services.size();
        ++notified;
    });
    provider.updateWithServices({service(near, ServiceStatus::online, 5), service(far, ServiceStatus::unreachable),
                                 service(far, ServiceStatus::offline, 3)});
    EXPECT_EQ(provider.statusForService("https://far.test"), ServiceStatus::offline) << "the later entry wins";
    for (int i = 0; i < 4; ++i)
        provider.updateWithStatus(ServiceStatus::unreachable, "https://near.test");
    EXPECT_EQ(provider.failuresForService("https://near.test"), 4);
    provider.updateWithServices({service(near, ServiceStatus::online, 99)});
    auto services = provider.services();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].status, ServiceStatus::unreachable) << "a known service keeps its record";
    EXPECT_EQ(services[0].latency, 5.0);
    EXPECT_EQ(services[0].failures, 4);
    provider.updateWithStatus(ServiceStatus::online, "https://near.test");
    EXPECT_EQ(provider.failuresForService("https://near.test"), 0);
    provider.updateWithStatus(ServiceStatus::online, "https://unknown.test");
    EXPECT_EQ(provider.statusForService("https://unknown.test"), ServiceStatus::undetermined);
    provider.updateWithServices({});
    EXPECT_TRUE(provider.services().empty());
    EXPECT_TRUE(waitFor([&] { return notified == 9 && lastCount == 0; }));
}

TEST_F(Strategies, SupervisorChoosesReportsOnceAndFallsBackToTheCloud)
{
    auto provider = std::make_shared<DiscoveredServicesProvider>();
    auto main = std::make_shared<MainDispatcherStrategy>(
        std::make_shared<FixedAdapters>(std::vector<std::pair<std::string, std::string>>{}), nullptr);
    DispatcherStrategiesSupervisor supervisor(cloud, provider, main);
    std::mutex mutex;
    std::vector<std::string> reports;
    supervisor.setSwitchReport([&](const std::string& identifier) {
        std::lock_guard lock(mutex);
        reports.push_back(identifier);
    });
    auto reported = [&] {
        std::lock_guard lock(mutex);
        return reports;
    };
    VortiqPingRequest capable(std::chrono::seconds(1));
    struct CloudOnly final : BaseRequest {
        CloudOnly() : BaseRequest("CloudOnly", Fields{.endpoint = "/x", .vortiqSupported = false}) {}
    } cloudOnly;

    struct Step {
        const char* name;
        std::vector<DiscoveredService> services;
        DispatcherStrategyPtr strategy;  // installed first when set
        std::string chosen;
        std::vector<std::string> reports;
    };
    const std::vector<Step> steps{
        {"the faster appliance", {service(cloud, ServiceStatus::online, 30), service(near, ServiceStatus::online, 3)},
         nullptr, "https://near.test", {"https://near.test"}},
        {"stays while it is listed", {service(cloud, ServiceStatus::online, 1), service(near, ServiceStatus::online, 3)},
         nullptr, "https://near.test", {"https://near.test"}},
        {"a fixed appliance", {service(near, ServiceStatus::online, 3), service(far, ServiceStatus::offline, 9)},
         std::make_shared<FixedBackendDispatcherStrategy>(far), "https://far.test", {"https://near.test", "https://far.test"}},
        // The fixed appliance left the list: requests go to the cloud, which counts as chosen already.
        {"fixed one not listed: the cloud, no report", {service(near, ServiceStatus::online, 3)}, nullptr,
         "https://cloud.test", {"https://near.test", "https://far.test"}},
        {"nothing available: the main strategy again", {service(near, ServiceStatus::unreachable)}, nullptr,
         "https://cloud.test", {"https://near.test", "https://far.test"}},
        {"back on the main strategy: the faster appliance", {service(near, ServiceStatus::online, 3)}, nullptr,
         "https://near.test", {"https://near.test", "https://far.test", "https://near.test"}},
        // The chosen appliance is no longer listed, so the cloud serves already: nothing to report.
        {"nothing at all: the cloud", {}, nullptr, "https://cloud.test",
         {"https://near.test", "https://far.test", "https://near.test"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The provider keeps known records: start from an empty list so the step's statuses count.
        provider->updateWithServices({});
        provider->updateWithServices(step.services);
        if (step.strategy)
            supervisor.use(step.strategy, true);
        else
            supervisor.processServices();
        EXPECT_EQ(supervisor.backend(capable)->identifier(), step.chosen);
        EXPECT_EQ(supervisor.backend(cloudOnly)->identifier(), "https://cloud.test");
        EXPECT_TRUE(waitFor([&] { return reported().size() == step.reports.size(); }));
        EXPECT_EQ(reported(), step.reports);
    }
    EXPECT_EQ(supervisor.currentStrategy(), supervisor.mainStrategy());

    // A chosen appliance that leaves the list sends requests to the cloud until it is listed again.
    provider->updateWithServices({service(near, ServiceStatus::online, 1)});
    supervisor.processServices();
    EXPECT_EQ(supervisor.chosenBackend()->identifier(), "https://near.test");
    provider->updateWithServices({});
    EXPECT_EQ(supervisor.chosenBackend()->identifier(), "https://cloud.test");
    provider->updateWithServices({service(near, ServiceStatus::online, 1)});
    EXPECT_EQ(supervisor.chosenBackend()->identifier(), "https://near.test");
    supervisor.processServices();
    EXPECT_EQ(reported().size(), 3u) << "listed again: no new report";
}

}  // namespace

// The cost of sending a request through the backend dispatcher (the real strategies supervisor over
// three services, the logging and lock-token middleware) against calling the same backend double
// directly, on 1 and 8 threads. The double answers at once, so the difference is the dispatcher's own
// work per request. Prints ns per request and the ratio.
#include <benchmark/benchmark.h>

#include "FileSystem/Networking/DispatcherStrategiesSupervisor.h"
#include "FileSystem/Networking/MainDispatcherStrategy.h"
#include "FileSystem/Networking/VortiqPingRequest.h"
#include "FileSystem/Transfers/Locking/LockTokenBackendDispatcherMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/LoggingBackendDispatcherMiddleware.h"
#include "Modules/Networking/APIClient/Helpers/AverageCounter.h"
#include "bench/Common/RatioReporter.h"

namespace {

// A backend that answers every request at once on the caller's thread.
class ImmediateBackend final : public ConfiguredBackendService {
public:
    // The URL serves both as the identifier and as the address in the configuration, so backends
    // in the same world need different URLs to be told apart.
    ImmediateBackend(std::string url, BackendType type)
        : m_identifier(url),
          m_configuration(std::make_shared<BackendConfiguration>(url, "10.0.0.5", HeaderMap{}, std::set<int>{200}, type,
                                                                 std::vector<AdditionalParams>{}, std::nullopt,
                                                                 VersionNumber{"2.0.0", "."})),
          m_counter(1, "bench")
    {
    }
    const std::string& identifier() const override { return m_identifier; }
    const BackendConfigurationPtr& configuration() const override { return m_configuration; }
    AverageCounter& metaRequestAverageCounter() override { return m_counter; }
    void updateProxy(const std::optional<NetworkingProxy>&) override {}
    // Success runs before the method returns, so there is no task left to cancel and null is
    // returned. The other request methods follow the same pattern, and none of them ever calls its
    // failure callback.
    URLSessionTaskPtr metadata(RequestPtr, BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure) override
    {
        success({}, nullptr);
        return nullptr;
    }
    URLSessionTaskPtr jsonMetadata(RequestPtr, BackendCallbacks::JSONSuccess success, BackendCallbacks::Failure) override
    {
        success(nlohmann::json::object(), nullptr);
        return nullptr;
    }
    // The requested range is ignored and the answer carries no bytes, so no copying of data enters
    // the measurement.
    URLSessionTaskPtr download(RequestPtr, std::uint64_t, std::uint64_t, BackendCallbacks::MetadataSuccess success,
                               BackendCallbacks::Failure) override
    {
        success({}, nullptr);
        return nullptr;
    }
    // Progress is never reported; only the final success callback is called, with a null task.
    URLSessionTaskPtr download(RequestPtr, BackendCallbacks::DownloadProgress, BackendCallbacks::DownloadSuccess success,
                               BackendCallbacks::Failure) override
    {
        success(nullptr);
        return nullptr;
    }
    URLSessionTaskPtr upload(RequestPtr, BackendCallbacks::UploadProgress, BackendCallbacks::MetadataSuccess success,
                             BackendCallbacks::Failure) override
    {
        success({}, nullptr);
        return nullptr;
    }
    URLSessionTaskPtr jsonUpload(RequestPtr, BackendCallbacks::UploadProgress, BackendCallbacks::JSONSuccess success,
                                 BackendCallbacks::Failure) override
    {
        success(nlohmann::json::object(), nullptr);
        return nullptr;
    }

private:
    std::string m_identifier;
    BackendConfigurationPtr m_configuration;
    AverageCounter m_counter;
};

// Gives the main strategy an empty adapter list, so the result does not depend on the network
// set-up of the machine.
class NoAdapters final : public NetworkAdaptersProviderProtocol {
public:
    std::vector<NetworkAdapter> fetchNetworkAdapters() const override { return {}; }
};

struct World {
    // The members declared below have their initialisers run before this body, so the three
    // backends and the provider already exist here.
    World()
    {
        std::vector<DiscoveredService> services;
        for (const auto& backend : {cloud, near, far}) {
            DiscoveredService service(backend, ServiceStatus::online);
            // Only the near backend gets the low latency of 2.0; cloud and far both get 20.0. The
            // comparison is between shared pointers, so it tests for the same object.
            service.latency = backend == near ? 2.0 : 20.0;
            services.push_back(service);
        }
        provider->updateWithServices(services);
        // The steps depend on each other: the provider must hold the services before the
        // supervisor processes them, and processServices has to be called before the supervisor is
        // moved into the dispatcher, because the local pointer is empty afterwards.
        auto supervisor = std::make_unique<DispatcherStrategiesSupervisor>(
            cloud, provider, std::make_shared<MainDispatcherStrategy>(std::make_shared<NoAdapters>(), nullptr));
        supervisor->processServices();
        dispatcher = std::make_shared<BackendDispatcher>(std::move(supervisor));
        // A logger with no backend: the line is formatted and handed to the logging queue, written nowhere.
        dispatcher->use(std::make_shared<LoggingBackendDispatcherMiddleware>(std::make_shared<Logger>(Logger::Backends{})));
        // The weak pointer is empty, so locking it yields null and the middleware runs without a
        // gateway.
        dispatcher->use(std::make_shared<LockTokenBackendDispatcherMiddleware>(std::weak_ptr<OVLockingGateway>()));
    }

    std::shared_ptr<ConfiguredBackendService> cloud = std::make_shared<ImmediateBackend>("https://cloud.test", BackendType::cloud);
    std::shared_ptr<ConfiguredBackendService> near = std::make_shared<ImmediateBackend>("https://near.test", BackendType::appliance);
    std::shared_ptr<ConfiguredBackendService> far = std::make_shared<ImmediateBackend>("https://far.test", BackendType::appliance);
    std::shared_ptr<DiscoveredServicesProvider> provider = std::make_shared<DiscoveredServicesProvider>();
    std::shared_ptr<BackendDispatcher> dispatcher;
};

World& world()
{
    // Built once on first use and then shared by both benchmarks and all their threads.
    // Initialisation of a local static is synchronised by the language, so threads arriving
    // together get the same finished object.
    static World instance;
    return instance;
}

// Taking the common base type lets the dispatcher and the bare backend go through the same loop,
// so the loop's own cost is on both sides of the ratio.
void run(benchmark::State& state, OVBackendService& service)
{
    // Each benchmark thread makes its own request, so the eight-thread runs do not contend on one
    // request's reference count.
    auto request = std::make_shared<VortiqPingRequest>(std::chrono::seconds(30));
    // A plain local captured by reference. This relies on the answer coming on the calling thread
    // before metadata returns; a backend that answered later or elsewhere would need an atomic and
    // a wait.
    std::size_t answered = 0;
    for (auto _ : state)
        service.metadata(
            request, [&](Bytes, ResponsePtr) { ++answered; }, [](BackendError, ResponsePtr) {});
    // Keeps the counter observable, so the compiler cannot drop the work done in the callback.
    benchmark::DoNotOptimize(answered);
    state.SetItemsProcessed(state.iterations());
}

void BM_ThroughDispatcher(benchmark::State& state) { run(state, *world().dispatcher); }
// The direct side calls the near backend, the one registered with the lowest latency, with no
// supervisor or middleware in between.
void BM_BackendDirectly(benchmark::State& state) { run(state, *world().near); }

// UseRealTime and Threads both become part of the reported name, as in
// "BM_ThroughDispatcher/real_time/threads:8". The pairs in main are matched by these names, so a
// change here has to be made there as well.
BENCHMARK(BM_ThroughDispatcher)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_BackendDirectly)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

// The world is built before the benchmarks run, so its set-up cannot fall into the first
// measurement.
int main(int argc, char** argv)
{
    (void)world();
    return runWithRatios(argc, argv,
                         {{"BM_ThroughDispatcher/real_time/threads:1", "BM_BackendDirectly/real_time/threads:1"},
                          {"BM_ThroughDispatcher/real_time/threads:8", "BM_BackendDirectly/real_time/threads:8"}});
}

// What filing analytics costs: 100,000 events over 8 drives (warehouse file-missing events, local reads
// that merge, general start-up events) fired until every bucket is stored on disk, once through the
// facade and once through "analytics_fireEvent" over the real IPC server, against what a user would pick
// instead: appending the same JSON lines to a file.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/Logger/DKLogger.h"
#include "RatioReporter.h"
#include "Services/AnalyticsService/Analytics.h"
#include "Services/AnalyticsService/OVAnalyticsService.h"

namespace {

// Times three ways of filing the same mix of events. event() derives each event's kind and fields
// from its index, and World sets up an offline Analytics in a temporary folder of its own for
// every iteration. Facade and IPCCall fire the events, stop the analytics inside the timed part
// and let checkStored() count the archives before the World goes; JsonLinesFile needs only a
// folder. main() then sets the first two against the file.
constexpr int kEvents = 100000;
// Must not be a multiple of 3: reads are taken from the indexes divisible by 3, and with 8 drives
// they reach each drive, whereas with 9 they would land on drives 0, 3 and 6 only, while
// checkStored() expects two archives per drive. driveId() also needs one-digit indexes, so 10 is
// the limit.
constexpr int kDrives = 8;

std::filesystem::path makeFolder()
{
    // mkdtemp overwrites the six X's in place, so it needs a writable string and not a literal.
    std::string pattern = "/tmp/ovbench-analytics-XXXXXX";
    return ::mkdtemp(pattern.data());
}

std::string driveId(int index)
{
    // The 36 characters and the terminating zero fit into 40. The index fills the last digit of
    // the first group: 3 gives 00000003-0000-4000-8000-000000000000.
    char text[40];
    std::snprintf(text, sizeof text, "0000000%d-0000-4000-8000-000000000000", index);
    return text;
}

// Offline: nothing is sent, every bucket is stored at stop.
class Offline final : public OVConnectionMonitorProtocol {
public:
    bool hasInternetConnection() const override { return false; }
    bool isOnline() const override { return false; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return false; }
    bool isSyncEnabled() const override { return true; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return false; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return false; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    // The answers above never change, so the callbacks are dropped and there is no token to
    // return.
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

class Drives final : public OVDrivesProvider {
public:
    Drives()
    {
        for (int index = 0; index < kDrives; ++index)
            m_drives.push_back(Drive::make("Drive", driveId(index), "/mnt", "/offline", "ann", "https://acme.example",
                                           "acme.example", "device", "/", 7));
    }
    std::vector<std::shared_ptr<const Drive>> configuredDrives() const override { return m_drives; }

private:
    std::vector<std::shared_ptr<const Drive>> m_drives;
};

// The i-th event: two thirds file-missing events of distinct files, a third local reads of 50 files by 4
// applications (merging), and every 1000th a general start-up event.
std::shared_ptr<AnalyticsEvent> event(int index)
{
    auto drive = driveId(index % kDrives);
    // Tested before the division by 3, so index 3000 is a start-up event and not a read. Of the
    // 100,000 indexes, 100 become start-ups, 33,300 reads and 66,600 file-missing events.
    if (index % 1000 == 0) {
        auto startup = std::make_shared<AppStartupAnalyticsEvent>();
        startup->startupTime = 1200;
        return startup;
    }
    if (index % 3 == 0) {
        auto read = std::make_shared<LocalReadAnalyticsEvent>();
        // File, application and drive all follow from the index modulo 200, so the reads share 200
        // combinations, about 166 reads each. Index 63 reads /docs/file13.txt with app3 on drive
        // 7.
        read->path = "/docs/file" + std::to_string(index % 50) + ".txt";
        read->appName = "app" + std::to_string(index % 4);
        read->driveId = drive;
        read->startDate = read->endDate = std::chrono::system_clock::now();
        return read;
    }
    return std::make_shared<FileMissingAnalyticsEvent>(
        FileMissingAnalyticsEvent::make(drive, "/missing/" + std::to_string(index), "entry", 1));
}

struct World {
    std::filesystem::path folder = makeFolder();
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(Logger::Backends{});
    Analytics analytics;

    World()
    {
        AnalyticsRouterSettings settings;
        settings.eventsFolder = folder / "events";
        settings.timerQueue = DispatchQueue::createSerial("com.orvane.bench.analytics-timers");
        auto drives = std::make_shared<Drives>();
        analytics.setup(nullptr, drives, std::make_shared<AnalyticsExtendedParams>(AnalyticsExtendedParams::Params{{"os", "Linux"}}, drives),
                        nullptr, logger, settings, std::make_shared<Offline>());
    }
    // The body runs before the members are destroyed, so the folder goes while analytics still
    // exists; stop the analytics first, as both benchmarks do.
    ~World() { std::filesystem::remove_all(folder); }
};

// Every bucket's archive is on disk (aborts otherwise: the run would measure nothing).
void checkStored(const World& world)
{
    std::size_t files = 0;
    std::error_code error;
    // With the error code, a missing folder yields no entries instead of an exception, and the
    // count check below then aborts.
    for (const auto& entry : std::filesystem::directory_iterator(world.folder / "events" / "buckets", error))
        files += entry.path().extension() == ".archive";
    if (files != 2 * kDrives) {
        std::fprintf(stderr, "%zu bucket archives stored instead of %d\n", files, 2 * kDrives);
        std::abort();
    }
}

void Facade(benchmark::State& state)
{
    DKLogger::setGlobalLogLevel(DKLoggerLevelInfo);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        std::vector<std::shared_ptr<AnalyticsEvent>> events;
        for (int index = 0; index < kEvents; ++index)
            events.push_back(event(index));
        state.ResumeTiming();
        for (const auto& one : events)
            world->analytics.fire(one);
        // Belongs to the timed part, because the buckets are stored at stop.
        world->analytics.stop();
        state.PauseTiming();
        checkStored(*world);
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void IPCCall(benchmark::State& state)
{
    DKLogger::setGlobalLogLevel(DKLoggerLevelInfo);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        // Both sockets lie in the World's folder, so each run has its own addresses.
        std::string api = "ipc://" + (world->folder / "api").string();
        std::string notify = "ipc://" + (world->folder / "notify").string();
        auto server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::server));
        auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
        // The service gets a bare pointer into the World, so the World must outlive the dispatcher
        // and the server; the resets at the end keep that order.
        dispatcher->setDelegate(std::make_shared<OVAnalyticsService>(server, &world->analytics), "analytics");
        if (!server->startServer())
            std::abort();
        auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::client));
        if (!client->connect())
            std::abort();
        const auto& coder = world->analytics.coder();
        std::vector<nlohmann::json> calls;
        for (int index = 0; index < kEvents; ++index) {
            // Encoded while the clock is stopped, so the timed part starts from finished kind and
            // data strings.
            auto descriptor = coder.encode(*event(index));
            calls.push_back(nlohmann::json{{"kind", descriptor->kind}, {"data", descriptor->dataString}});
        }
        std::mutex mutex;
        std::condition_variable answered;
        int remaining = kEvents;
        state.ResumeTiming();
        for (auto& params : calls) {
            auto done = [&] {
                // Notifying under the lock keeps the waiter from returning, and so from ending the
                // life of the condition variable, before notify_all() is done with it.
                std::lock_guard lock(mutex);
                if (--remaining == 0)
                    answered.notify_all();
            };
            // Success and failure both count down, so a failed call does not leave the wait below
            // hanging.
            client->callMethod("analytics_fireEvent", std::move(params), [done](const nlohmann::json&) { done(); },
                               [done](const Error&) { done(); });
        }
        {
            std::unique_lock lock(mutex);
            // The callbacks refer to locals of this iteration, so it must not end before all
            // 100,000 answers are in. The predicate is tested before sleeping, so answers that all
            // came earlier are not missed.
            answered.wait(lock, [&] { return remaining == 0; });
        }
        world->analytics.stop();
        state.PauseTiming();
        checkStored(*world);
        client.reset();
        dispatcher.reset();
        server.reset();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void JsonLinesFile(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = makeFolder();
        std::vector<std::shared_ptr<AnalyticsEvent>> events;
        for (int index = 0; index < kEvents; ++index)
            events.push_back(event(index));
        state.ResumeTiming();
        {
            // The inner block closes the file, and so writes out its buffer, while the clock still
            // runs. Encoding each event to text is timed here too.
            std::ofstream file(folder / "events.jsonl", std::ios::app);
            for (const auto& one : events)
                file << one->encoded().dump() << '\n';
        }
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

}  // namespace

// Measured by the wall clock: the CPU time of the benchmark thread would leave out waiting and
// work done on other threads.
BENCHMARK(Facade)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(IPCCall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(JsonLinesFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    // The names carry the iteration count and the clock, so a change to Iterations() or
    // UseRealTime() above must be repeated here.
    return runWithRatios(argc, argv, {{"Facade/iterations:3/real_time", "JsonLinesFile/iterations:3/real_time"},
                                      {"IPCCall/iterations:1/real_time", "JsonLinesFile/iterations:3/real_time"}});
}

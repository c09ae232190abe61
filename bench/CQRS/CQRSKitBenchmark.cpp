// Throughput of the command/event framework: commands dispatched through two middlewares, and events
// stored and observed per second with the in-memory and the file storage.
#include <atomic>
#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

#include "CQRS/CommandDispatcher.h"
#include "CQRS/EventStore.h"
#include "CQRS/FileEventStorage.h"
#include "CQRS/InMemoryEventStorage.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/LocalEventBus.h"
#include "Platform/Dispatch/DispatchSemaphore.h"

namespace {

using namespace cqrs;

// Drives the framework with one small command type and one small event type and reports rates. The
// command run sends a PingCommand through two PassThrough middlewares to a CountingHandler. The
// two event runs share publishAndObserve(), which gives each round a fresh store, publishes a
// batch and blocks on a semaphore until CountingObserver has counted all of it; they differ only
// in the storage they pass in. The last benchmark fills one file first and then times reading one
// entity back.
struct PingCommand final : CommandOf<PingCommand> {
    static constexpr std::string_view kind = "PingCommand";
    std::string id;
    std::string entityId() const override { return id; }
};

struct PingedEvent final : EventOf<PingedEvent> {
    static constexpr std::string_view kind = "PingedEvent";
    std::string id;
    std::int64_t sequence = 0;
    std::string entityId() const override { return id; }
};
// Found by nlohmann::json through argument-dependent lookup, as is from_json. The two must agree
// on the keys, since at() throws when one is missing.
void to_json(nlohmann::json& json, const PingedEvent& event) { json = {{"id", event.id}, {"sequence", event.sequence}}; }
void from_json(const nlohmann::json& json, PingedEvent& event)
{
    json.at("id").get_to(event.id);
    json.at("sequence").get_to(event.sequence);
}

class PassThrough final : public CommandHandlerMiddleware {
public:
    Status handle(const CommandPtr& command, const Next& next) override
    {
        ++m_seen;
        // Without this call neither the next middleware nor the handler would see the command.
        return next(command);
    }

private:
    std::int64_t m_seen = 0;
};

class CountingHandler final : public CommandHandler {
public:
    Status handle(const CommandPtr&) override
    {
        ++count;
        return {};
    }
    std::int64_t count = 0;
};

void BM_CommandsThroughTwoMiddlewares(benchmark::State& state)
{
    CommandDispatcher dispatcher(std::make_shared<LocalCommandBus>(),
                                 {std::make_shared<PassThrough>(), std::make_shared<PassThrough>()});
    auto handler = std::make_shared<CountingHandler>();
    dispatcher.registerHandler<PingCommand>(handler);
    auto command = std::make_shared<PingCommand>();
    command->id = "entity";
    // One command is reused in every iteration, so building it is not in the measured time.
    CommandPtr shared = command;
    for (auto _ : state) {
        auto result = dispatcher.perform(shared);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["commands/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandsThroughTwoMiddlewares);

class CountingObserver final : public EventObserver {
public:
    explicit CountingObserver(std::int64_t target, DispatchSemaphore& done) : m_target(target), m_done(done) {}
    Status handle(const EventPtr&) override
    {
        // The incremented value equals the target for one call only, so the semaphore is signalled
        // once, whichever thread brings the last event.
        if (++m_count == m_target)
            m_done.signal();
        return {};
    }

private:
    std::int64_t m_target;
    DispatchSemaphore& m_done;
    std::atomic<std::int64_t> m_count{0};
};

// Publishes a batch of events and waits until the observer has seen the last one.
void publishAndObserve(benchmark::State& state, const std::function<EventStoragePtr()>& makeStorage)
{
    constexpr std::int64_t kBatch = 1000;
    std::int64_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the store and so destroyed after it: the observer registered below keeps
        // a reference to this semaphore.
        DispatchSemaphore done(0);
        // With a new store for each round the storage does not grow from one round to the next.
        auto store = EventStore::create(std::make_shared<LocalEventBus>(), makeStorage(),
                                        DispatchQueue::createSerial("bench.publishing"));
        store->registerObserver<PingedEvent>(std::make_shared<CountingObserver>(kBatch, done));
        state.ResumeTiming();
        for (std::int64_t i = 0; i < kBatch; ++i) {
            PingedEvent event;
            // 1000 = 62 * 16 + 8, so entity-0 to entity-7 get 63 events each and the other eight
            // get 62.
            event.id = "entity-" + std::to_string(i % 16);
            event.sequence = i;
            store->publish(std::move(event));
        }
        // Inside the timed part, so the rate covers delivery to the observer and not just the
        // publish() calls.
        done.wait();
        total += kBatch;
    }
    state.SetItemsProcessed(total);
    state.counters["events/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}

void BM_EventsStoredAndObservedInMemory(benchmark::State& state)
{
    publishAndObserve(state, [] { return std::make_shared<InMemoryEventStorage>(); });
}
// Real time, because the benchmark thread may sleep in done.wait(), which its CPU time would not
// count.
BENCHMARK(BM_EventsStoredAndObservedInMemory)->UseRealTime();

void BM_EventsStoredAndObservedInFile(benchmark::State& state)
{
    std::random_device device;
    auto directory = std::filesystem::temp_directory_path() / ("cqrskit-bench-" + std::to_string(device()));
    std::filesystem::create_directories(directory);
    int run = 0;
    publishAndObserve(state, [&] {
        // Each round gets its own file (events-0.jsonl, then events-1.jsonl), so none starts with
        // the events of the one before.
        return std::make_shared<FileEventStorage>(directory / ("events-" + std::to_string(run++) + ".jsonl"));
    });
    std::error_code error;
    std::filesystem::remove_all(directory, error);
}
BENCHMARK(BM_EventsStoredAndObservedInFile)->UseRealTime();

// Reading one entity's events back from a file of 10,000 events (rebuilding an aggregate).
void BM_LoadEventsOfOneEntityFromFile(benchmark::State& state)
{
    std::random_device device;
    auto directory = std::filesystem::temp_directory_path() / ("cqrskit-bench-" + std::to_string(device()));
    std::filesystem::create_directories(directory);
    auto storage = std::make_shared<FileEventStorage>(directory / "events.jsonl");
    // Registered before load(), which has to turn stored lines back into PingedEvent objects.
    storage->registerEvent<PingedEvent>();
    for (std::int64_t i = 0; i < 10000; ++i) {
        auto event = std::make_shared<PingedEvent>();
        // 10,000 events over 100 entities: entity-7 gets the sequences 7, 107 and so on up to
        // 9907, 100 events in all.
        event->id = "entity-" + std::to_string(i % 100);
        event->sequence = i;
        (void)storage->store(event);
    }
    std::size_t loaded = 0;
    for (auto _ : state) {
        auto events = storage->load("entity-7");
        loaded += events->toVector().size();
    }
    // Counts the 10,000 events in the file for each load, not the 100 that belong to entity-7.
    state.counters["events read/s"] =
        benchmark::Counter(double(state.iterations()) * 10000.0, benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(loaded);
    std::error_code error;
    std::filesystem::remove_all(directory, error);
}
BENCHMARK(BM_LoadEventsOfOneEntityFromFile);

}  // namespace

BENCHMARK_MAIN();

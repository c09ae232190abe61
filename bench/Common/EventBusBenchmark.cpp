// Event delivery through the in-process event bus (fire, snapshot, enqueue, run on the listener's queue)
// against a direct virtual call of the same listener. The bus figures include the hop to the queue: each
// iteration fires a batch of events and waits until every delivery of it has happened.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "RatioReporter.h"

namespace {

struct BenchEvent : OVEvent {};
struct OtherEvent : OVEvent {};

class CountingListener : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        benchmark::DoNotOptimize(event.get());
        m_count.fetch_add(1, std::memory_order_relaxed);
    }
    long count() const { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<long> m_count{0};
};

void directCall(benchmark::State& state)
{
    std::shared_ptr<OVEventListener> listener = std::make_shared<CountingListener>();
    std::shared_ptr<const OVEvent> event = std::make_shared<const BenchEvent>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(listener.get());
        listener->listenersDispatcherDidFireEvent(event);
    }
    state.SetItemsProcessed(state.iterations());
}

// Events fired per iteration before waiting for their deliveries.
constexpr int kBatch = 256;

// listeners: how many registrations match; a further 8 registrations for another type are skipped.
void eventBus(benchmark::State& state)
{
    const auto matching = state.range(0);
    auto queue = DispatchQueue::createSerial("com.orvane.bench.listeners");
    auto dispatcher = OVListenersDispatcher::create(nullptr, queue);
    std::vector<std::shared_ptr<CountingListener>> listeners;
    for (int i = 0; i < matching; ++i) {
        listeners.push_back(std::make_shared<CountingListener>());
        dispatcher->addListener(listeners.back(), OVEventType::of<BenchEvent>());
    }
    for (int i = 0; i < 8; ++i) {
        listeners.push_back(std::make_shared<CountingListener>());
        dispatcher->addListener(listeners.back(), OVEventType::of<OtherEvent>());
    }
    std::shared_ptr<const OVEvent> event = std::make_shared<const BenchEvent>();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            dispatcher->fireEvent(event);
        queue->sync([] {});  // every delivery of the batch has run: the time covers the whole hop
    }
    long delivered = 0;
    for (const auto& listener : listeners)
        delivered += listener->count();
    state.SetItemsProcessed(delivered);
}

BENCHMARK(directCall);
BENCHMARK(eventBus)->Arg(1)->Arg(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv, {{"eventBus/1/real_time", "directCall"}, {"eventBus/4/real_time", "directCall"}});
}

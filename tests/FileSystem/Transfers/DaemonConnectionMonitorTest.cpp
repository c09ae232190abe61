// The daemon's connection monitor: derived answers, observers per kind of change, the end of an
// observation, and interface availability following the interface table.
#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

// An interface table the test changes by hand.
class ManualInterfaceSource final : public NetworkInterfaceEventSource {
public:
    // Keeps the queue and handler for report(), and delivers nothing by itself, so the test
    // decides when the first table arrives.
    Status start(DispatchQueuePtr queue, Handler handler) override
    {
        std::lock_guard lock(m_mutex);
        m_queue = std::move(queue);
        m_handler = std::move(handler);
        return {};
    }
    // Later calls of report() do nothing, but a block already queued holds its own copy of the
    // handler and still runs.
    void stop() override
    {
        std::lock_guard lock(m_mutex);
        m_handler = nullptr;
    }
    void report(const NetworkInterfaceSnapshot& snapshot)
    {
        std::lock_guard lock(m_mutex);
        // The handler is copied into the block, so it runs on the queue received at start and
        // without m_mutex held.
        if (m_handler)
            m_queue->async([handler = m_handler, snapshot] { handler(snapshot); });
    }

private:
    std::mutex m_mutex;
    DispatchQueuePtr m_queue;
    Handler m_handler;
};

struct Recorder {
    std::mutex mutex;
    std::vector<DaemonConnectionStatus> statuses;
    // The returned callback points back to this recorder, which must therefore outlive the
    // observation. The tests declare recorders before tokens, so the tokens are destroyed first.
    DaemonConnectionMonitor::Callback callback()
    {
        return [this](const DaemonConnectionStatus& status) {
            std::lock_guard lock(mutex);
            statuses.push_back(status);
        };
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return statuses.size();
    }
};

// Everything queued on the callback queue so far has run.
void drain(const DispatchQueuePtr& queue)
{
    // Works because the queue is serial: the empty block can run only after the blocks queued
    // before it.
    queue->sync([] {});
}

// With usable false the table is not empty but holds the loopback alone, which must not count as
// an available interface.
NetworkInterfaceSnapshot snapshotWith(bool usable)
{
    NetworkInterfaceSnapshot snapshot;
    NetworkInterface loopback{1, "lo", 0x1 | 0x8 | 0x40, {{2, "127.0.0.1", 8, 254}}};
    snapshot.interfaces[1] = loopback;
    if (usable)
        snapshot.interfaces[2] = NetworkInterface{2, "eth0", 0x1 | 0x40, {{2, "192.168.1.20", 24, 0}}};
    return snapshot;
}

}  // namespace

TEST(DaemonConnectionMonitor, DerivesAnswersAndDeliversEachKindOfChangeToItsObservers)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.observers");
    auto monitor = DaemonConnectionMonitor::create(queue);
    auto fresh = monitor->connectionStatus();
    EXPECT_TRUE(fresh.hasCloudConnection());
    EXPECT_FALSE(fresh.hasHybridConnection());
    EXPECT_TRUE(fresh.hasInternetConnection());

    Recorder cloud, sync, internet, all;
    auto cloudToken = monitor->observeCloudConnection(cloud.callback());
    auto syncToken = monitor->observe(DaemonConnectionMonitor::syncAvailability, sync.callback());
    auto internetToken = monitor->observeInternetConnection(internet.callback());
    auto allToken = monitor->observeAll(all.callback());

    monitor->setConnectionState(ConnectionState::vortiqLimitedAccess);
    monitor->setConnectionState(ConnectionState::vortiqLimitedAccess);
    drain(queue);
    auto limited = monitor->connectionStatus();
    EXPECT_FALSE(limited.hasCloudConnection());
    EXPECT_TRUE(limited.hasAnyConnection());
    EXPECT_TRUE(limited.hasLimitedConnection());
    EXPECT_FALSE(limited.isCloudAvailable());
    ASSERT_EQ(cloud.count(), 2u);  // the same state twice is delivered twice
    // Read without the recorder's lock, which relies on drain() having let the queued deliveries
    // finish.
    EXPECT_EQ(cloud.statuses[0].connectionState, ConnectionState::vortiqLimitedAccess);
    EXPECT_EQ(sync.count(), 0u);
    EXPECT_EQ(internet.count(), 0u);

    monitor->setSyncAvailability(false);
    monitor->setInterfaceAvailability(false);
    drain(queue);
    EXPECT_EQ(sync.count(), 1u);
    // The two connection states left this count at 0; the sync and interface changes bring it to
    // 2.
    EXPECT_EQ(internet.count(), 2u);
    // Two connection states, one sync change and one interface change: 2 + 1 + 1 = 4.
    EXPECT_EQ(all.count(), 4u);
    EXPECT_FALSE(monitor->connectionStatus().hasInternetConnection());

    // An observation ends in either of two ways, by unregistering explicitly or by dropping the
    // token, and the counts below must stay as they were for both.
    cloudToken->unregister();
    allToken.reset();
    monitor->setConnectionState(ConnectionState::connected);
    drain(queue);
    EXPECT_EQ(cloud.count(), 2u);
    EXPECT_EQ(all.count(), 4u);
}

TEST(DaemonConnectionMonitor, InterfaceAvailabilityFollowsTheInterfaceTable)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.observers");
    auto monitor = DaemonConnectionMonitor::create(queue);
    auto source = std::make_unique<ManualInterfaceSource>();
    // Ownership moves to the monitor in the next step, so this pointer is usable only while the
    // monitor keeps the source.
    auto* manual = source.get();
    ASSERT_TRUE(monitor->startInterfaceMonitoring(std::move(source)));
    Recorder interfaces;
    auto token = monitor->observe(DaemonConnectionMonitor::interfaceAvailability, interfaces.callback());

    manual->report(snapshotWith(false));
    // The table first passes through the queue that the monitor gave the source, so draining the
    // observers' queue alone might return too early.
    ASSERT_TRUE(waitFor([&] { return interfaces.count() >= 1; }));
    drain(queue);
    EXPECT_FALSE(monitor->connectionStatus().isInterfaceEnabled());
    manual->report(snapshotWith(true));
    // The recorder is not reset between reports, so the second change is seen as a total of 2.
    ASSERT_TRUE(waitFor([&] { return interfaces.count() >= 2; }));
    EXPECT_TRUE(monitor->connectionStatus().isInterfaceEnabled());
}

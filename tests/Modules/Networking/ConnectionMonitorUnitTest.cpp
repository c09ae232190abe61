/*
 * Exercises a connection monitor through its recorded drive states, its observers, and the
 * reporter that feeds it interface changes. Observer callbacks arrive on the main queue, so a test
 * makes its changes first and then runs that queue before it looks at what a Recorder collected.
 * Two reporter tests push made-up interface tables through a fake source; the last one uses the
 * real netlink source and compares the result with a second reading of the system table. Recorders
 * and captured locals are declared before the tokens and readers that refer to them, so they are
 * destroyed after them.
 */
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/InterfaceAvailabilityReporter.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Network/RouteNetlinkMonitor.h"

namespace {
// Bounds a wait so that a lost callback fails the test instead of hanging it.
constexpr auto kTimeout = std::chrono::seconds(10);

// Runs the main queue until everything queued before this call has been delivered.
void deliverPending()
{
    // The marker goes to the back of the main queue, so seeing it set means the blocks ahead of it
    // have run. Blocks queued later are not covered.
    bool reached = false;
    DispatchQueue::main()->async([&] { reached = true; });
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
    // carries on.
    ASSERT_TRUE(MainQueue::runUntil([&] { return reached; }, kTimeout));
}

// Keeps each status in order of arrival. There is no lock because the callback expects the main
// thread, and the tests read the calls from there too. The callback holds a pointer to this
// object, so the Recorder must stay where it is for as long as the observation can deliver.
struct Recorder {
    std::vector<ConnectionStatus> calls;
    OVConnectionMonitorProtocol::Callback callback()
    {
        return [this](const ConnectionStatus& status) {
            EXPECT_TRUE(MainQueue::isMainThread());
            calls.push_back(status);
        };
    }
};
}

TEST(ConnectionMonitor, AnswersFromTheRecordedStatesAndQualities)
{
    auto monitor = ConnectionMonitor::create();
    // Nothing recorded: everything reachable, nothing limited or unstable.
    EXPECT_TRUE(monitor->isOnline());
    // With no drives recorded, "every drive is offline" must not count as true, so the interface
    // and sync switches alone decide the answer.
    EXPECT_EQ(monitor->isOnline(), monitor->hasInternetConnection());
    EXPECT_TRUE(monitor->hasConnectionForDriveId("any"));
    EXPECT_TRUE(monitor->hasAnyConnectionForDriveId("any"));
    EXPECT_FALSE(monitor->hasLimitedConnectionForDriveId("any"));
    EXPECT_FALSE(monitor->isConnectionUnstableForDriveId("any"));
    EXPECT_TRUE(monitor->offlineDrivesIds().empty());

    // One row per state with the answers expected for a drive in it. Limited access is the row to
    // watch: the drive has some connection but not a full one, and it is still listed as offline.
    struct Case {
        ConnectionState state;
        bool connection, anyConnection, limited, listedOffline;
    };
    for (auto c : {Case{ConnectionState::connected, true, true, false, false},
                   Case{ConnectionState::disconnected, false, false, false, true},
                   Case{ConnectionState::vortiqConnected, true, true, false, false},
                   Case{ConnectionState::vortiqLimitedAccess, false, true, true, true}}) {
        // The state's raw number names the drive, so the checks on "d0", "d1" and "d3" further
        // down depend on the numbering of the enum: 0 has to be a connected state and 1 an offline
        // one.
        auto drive = "d" + std::to_string(static_cast<int>(c.state));
        monitor->setConnectionState(c.state, drive);
        EXPECT_EQ(monitor->hasConnectionForDriveId(drive), c.connection) << drive;
        EXPECT_EQ(monitor->hasAnyConnectionForDriveId(drive), c.anyConnection) << drive;
        EXPECT_EQ(monitor->hasLimitedConnectionForDriveId(drive), c.limited) << drive;
        auto offline = monitor->offlineDrivesIds();
        // Counting instead of searching also catches a drive that is listed twice.
        EXPECT_EQ(std::count(offline.begin(), offline.end(), drive), c.listedOffline ? 1 : 0) << drive;
    }

    // Unstable counts only for drives that are not offline.
    monitor->setConnectionQuality(ConnectionQuality::unstable, "d1");
    EXPECT_FALSE(monitor->isConnectionUnstableForDriveId("d1"));
    EXPECT_FALSE(monitor->isAnyConnectionUnstable());
    monitor->setConnectionQuality(ConnectionQuality::unstable, "d3");
    EXPECT_TRUE(monitor->isConnectionUnstableForDriveId("d3"));
    EXPECT_TRUE(monitor->isAnyConnectionUnstable());
    monitor->setConnectionQuality(ConnectionQuality::stable, "d3");
    // "d1" is still recorded as unstable here, so this also shows that an offline drive does not
    // keep the overall answer true.
    EXPECT_FALSE(monitor->isAnyConnectionUnstable());

    // Refused raw values change nothing.
    EXPECT_FALSE(monitor->setConnectionStateWithState(4, "d0"));
    EXPECT_FALSE(monitor->setConnectionStateWithState(-1, "d0"));
    EXPECT_FALSE(monitor->setConnectionQualityWithQuality(2, "d0"));
    EXPECT_TRUE(monitor->hasConnectionForDriveId("d0"));
    // The result tells whether the raw value was accepted. The check after it shows that an
    // accepted value takes effect at once.
    EXPECT_TRUE(monitor->setConnectionStateWithState(1, "d0"));
    EXPECT_FALSE(monitor->hasConnectionForDriveId("d0"));
}

TEST(ConnectionMonitor, OnlineNeedsInterfaceSyncAndOneDriveNotOffline)
{
    auto monitor = ConnectionMonitor::create();
    monitor->setConnectionState(ConnectionState::disconnected, "a");
    monitor->setConnectionState(ConnectionState::disconnected, "b");
    // The internet answer ignores the drives; only isOnline takes them into account.
    EXPECT_TRUE(monitor->hasInternetConnection());
    EXPECT_FALSE(monitor->isOnline()) << "every recorded drive offline";
    // One drive that is not disconnected is enough. Limited access counts as online here although
    // offlineDrivesIds lists such a drive.
    monitor->setConnectionState(ConnectionState::vortiqLimitedAccess, "b");
    EXPECT_TRUE(monitor->isOnline()) << "a limited drive is not offline";

    monitor->setSyncAvailabilityWithState(false);
    EXPECT_FALSE(monitor->hasInternetConnection());
    EXPECT_FALSE(monitor->isOnline());
    EXPECT_EQ(monitor->connectionStatus().connectionStatePerDriveId().size(), 2u) << "drive entries untouched";
    // Sync comes back before the interface goes down, so each switch is shown to take the monitor
    // offline by itself.
    monitor->setSyncAvailabilityWithState(true);
    monitor->setInterfaceAvailabilityWithState(false);
    EXPECT_FALSE(monitor->isOnline());
    EXPECT_FALSE(monitor->isInterfaceEnabled());
    EXPECT_TRUE(monitor->isSyncEnabled());
}

TEST(ConnectionMonitor, ObserversAreCalledOnTheMainQueueForTheirOptionsWithTheSnapshotOfTheirChange)
{
    auto monitor = ConnectionMonitor::create();
    Recorder internet, all, quality, domains;
    auto internetToken = monitor->observeInternetConnection(internet.callback());
    auto allToken = monitor->observeAll(all.callback());
    auto qualityToken = monitor->observeConnectionQuality(quality.callback());
    auto domainsToken = monitor->observe(domains.callback(), {ConnectionObservationOptions::domainsConnection});
    // Run the queue before checking, or a call made by the registration could still be waiting
    // unseen.
    deliverPending();
    EXPECT_TRUE(all.calls.empty()) << "registering does not call";

    monitor->setInterfaceAvailabilityWithState(false);
    monitor->setInterfaceAvailabilityWithState(false);  // the same value still notifies
    monitor->setSyncAvailabilityWithState(false);
    monitor->setConnectionState(ConnectionState::vortiqConnected, "d");
    monitor->setConnectionQuality(ConnectionQuality::unstable, "d");
    monitor->setInterfaceAvailabilityWithState(true);
    deliverPending();

    // Of the six changes, three set the interface and one sets sync, which makes four for the
    // internet observer. The state change and the quality change go to one narrower observer each,
    // and the observer of everything gets all six.
    ASSERT_EQ(internet.calls.size(), 4u);
    EXPECT_FALSE(internet.calls[0].interfaceEnabled());
    EXPECT_TRUE(internet.calls[0].syncEnabled()) << "the snapshot of its own change, not the latest";
    EXPECT_FALSE(internet.calls[2].syncEnabled());
    EXPECT_TRUE(internet.calls[3].interfaceEnabled());
    EXPECT_EQ(all.calls.size(), 6u);
    ASSERT_EQ(quality.calls.size(), 1u);
    EXPECT_EQ(quality.calls[0].connectionQualityPerDriveId().at("d"), ConnectionQuality::unstable);
    ASSERT_EQ(domains.calls.size(), 1u);
    EXPECT_EQ(domains.calls[0].connectionStatePerDriveId().at("d"), ConnectionState::vortiqConnected);
    // The state was set before the quality, so the snapshot of that change has no quality entry
    // yet.
    EXPECT_TRUE(domains.calls[0].connectionQualityPerDriveId().empty());
}

TEST(ConnectionMonitor, AnObservationLastsAsLongAsItsToken)
{
    auto monitor = ConnectionMonitor::create();
    Recorder released, unregistered, kept;
    auto releasedToken = monitor->observeInterfaceAvailability(released.callback());
    auto unregisteredToken = monitor->observeInterfaceAvailability(unregistered.callback());
    auto keptToken = monitor->observeInterfaceAvailability(kept.callback());
    monitor->setInterfaceAvailabilityWithState(true);
    // Deliver the first change while all three tokens are live, so each recorder starts from one
    // call and only the kept one can reach two.
    deliverPending();

    releasedToken.reset();
    unregisteredToken->unregister();
    monitor->setInterfaceAvailabilityWithState(false);
    deliverPending();
    unregisteredToken.reset();  // unregistering twice is harmless
    EXPECT_EQ(released.calls.size(), 1u);
    EXPECT_EQ(unregistered.calls.size(), 1u);
    EXPECT_EQ(kept.calls.size(), 2u);

    // A callback may ask the monitor and register observers (it never runs on the monitor's queue).
    ConnectionObservationTokenPtr nested;
    // Optional, so that a callback that never ran can be told from one that found the monitor
    // offline.
    std::optional<bool> online;
    auto reentrant = monitor->observeSyncAvailability([&](const ConnectionStatus&) {
        online = monitor->isOnline();
        nested = monitor->observeAll([](const ConnectionStatus&) {});
    });
    monitor->setSyncAvailabilityWithState(false);
    deliverPending();
    // The callback already sees the new sync value when it asks the monitor, not the one from
    // before the change.
    EXPECT_EQ(online, false);
    EXPECT_TRUE(nested);

    // A token may outlive its monitor.
    monitor.reset();
    keptToken->unregister();
}

TEST(ConnectionObservationOptions, NamedMembersAndSetAlgebra)
{
    using O = ConnectionObservationOptions;
    EXPECT_EQ(O::internetConnection, (O{O::syncAvailability, O::interfaceAvailability}));
    EXPECT_EQ(O::all, (O{O::domainsConnection, O::internetConnection, O::connectionQuality}));
    // 15 is 1 + 2 + 4 + 8, so the full set has exactly the four lowest bits.
    EXPECT_EQ(O::all.rawValue(), 15);
    EXPECT_TRUE(O::internetConnection.contains(O::syncAvailability));
    EXPECT_FALSE(O::internetConnection.contains(O::domainsConnection));
    EXPECT_TRUE(O::syncAvailability.isSubset(O::internetConnection));
    EXPECT_TRUE(O::domainsConnection.isDisjoint(O::internetConnection));
    EXPECT_EQ(O::all.subtracting(O::internetConnection), (O{O::domainsConnection, O::connectionQuality}));
    // Internet is sync plus interface. Taking away the shared sync option leaves interface alone.
    EXPECT_EQ(O::internetConnection.symmetricDifference(O::syncAvailability), O::interfaceAvailability);
    O options;
    EXPECT_TRUE(options.isEmpty());
    options.insert(O::connectionQuality);
    options.update(O::syncAvailability);
    options.remove(O::syncAvailability);
    EXPECT_EQ(options, O::connectionQuality);
    // The hash goes by the raw value, in keeping with equality between sets.
    EXPECT_EQ(std::hash<O>()(O::all), std::hash<int>()(15));
}

namespace {
// A source whose tables the test hands in, delivered on the queue the reporter gave.
class FakeInterfaceSource : public NetworkInterfaceEventSource {
public:
    // Only stores the queue and the handler. Nothing is delivered until the test calls deliver,
    // which needs the queue from here.
    Status start(DispatchQueuePtr queue, Handler handler) override
    {
        std::lock_guard lock(m_mutex);
        m_queue = std::move(queue);
        m_handler = std::move(handler);
        return {};
    }
    void stop() override
    {
        // Dropping the handler under the lock turns later deliveries into no-ops.
        std::lock_guard lock(m_mutex);
        m_handler = nullptr;
        ++stops;
    }
    // Delivers the table and waits until the handler has run.
    void deliver(const NetworkInterfaceSnapshot& snapshot)
    {
        // The queue is copied under the lock and used after it is released. Holding the mutex
        // across sync would deadlock, because the block takes the same mutex on the queue.
        DispatchQueuePtr queue;
        {
            std::lock_guard lock(m_mutex);
            queue = m_queue;
        }
        queue->sync([&] {
            Handler handler;
            {
                // The handler is copied too and called without the lock, so it may itself lead to
                // a call of stop.
                std::lock_guard lock(m_mutex);
                handler = m_handler;
            }
            if (handler)
                handler(snapshot);
        });
    }
    std::atomic<int> stops{0};

private:
    std::mutex m_mutex;
    DispatchQueuePtr m_queue;
    Handler m_handler;
};

// Builds a loopback interface that is always up and an eth0 that is up but changes in two ways:
// whether it is running and whether it has a global address. The tests expect the table to count
// as available only when both are true.
NetworkInterfaceSnapshot table(bool ethernetRunning, bool withGlobalAddress)
{
    NetworkInterfaceSnapshot snapshot;
    snapshot.interfaces[1] = {1, "lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, {{AF_INET, "127.0.0.1", 8, RT_SCOPE_HOST}}};
    // The link-local address is always present, so a table without the global address shows that
    // having some address is not enough.
    NetworkInterface ethernet{2, "eth0", static_cast<unsigned>(IFF_UP) | (ethernetRunning ? static_cast<unsigned>(IFF_RUNNING) : 0u), {{AF_INET6, "fe80::1", 64, RT_SCOPE_LINK}}};
    if (withGlobalAddress)
        ethernet.addresses.push_back({AF_INET, "192.0.2.10", 24, RT_SCOPE_UNIVERSE});
    snapshot.interfaces[2] = ethernet;
    return snapshot;
}
}

TEST(InterfaceAvailabilityReporter, ReportsTheStartValueOnceThenOnlyFlips)
{
    auto monitor = ConnectionMonitor::create();
    Recorder recorder;
    auto token = monitor->observeInterfaceAvailability(recorder.callback());
    auto source = std::make_shared<FakeInterfaceSource>();
    {
        // The inner scope destroys the reporter before the source's stop count is read.
        auto reporter = InterfaceAvailabilityReporter::start(source, monitor);
        ASSERT_TRUE(reporter);
        source->deliver(table(true, true));    // start: available
        source->deliver(table(true, true));    // same again: nothing
        source->deliver(table(false, true));   // cable out
        source->deliver(table(true, false));   // cable in, no address yet: still unavailable
        source->deliver(table(true, true));    // address arrives
        deliverPending();
        // Five tables give three reports: true at the start, false when the cable goes, true when
        // the address arrives. The second and fourth repeat the value before them and add nothing.
        ASSERT_EQ(recorder.calls.size(), 3u);
        EXPECT_TRUE(recorder.calls[0].interfaceEnabled());
        EXPECT_FALSE(recorder.calls[1].interfaceEnabled());
        EXPECT_TRUE(recorder.calls[2].interfaceEnabled());
    }
    EXPECT_EQ(source->stops.load(), 1) << "the reporter stops its source";
}

TEST(InterfaceAvailabilityReporter, ReportsUnavailableAtStartWhenOnlyLoopbackIsUp)
{
    auto monitor = ConnectionMonitor::create();
    auto source = std::make_shared<FakeInterfaceSource>();
    auto reporter = InterfaceAvailabilityReporter::start(source, monitor);
    ASSERT_TRUE(reporter);
    source->deliver(table(false, false));
    // No main queue run is needed: deliver returns after the handler has run, and the getter asks
    // the monitor directly. The monitor starts out available, so false can only come from the
    // report.
    EXPECT_FALSE(monitor->isInterfaceEnabled());
    EXPECT_FALSE(monitor->hasInternetConnection());
}

TEST(InterfaceAvailabilityReporter, FeedsTheMonitorFromTheSystemTableAtStart)
{
    auto monitor = ConnectionMonitor::create();
    Recorder recorder;
    auto token = monitor->observeInterfaceAvailability(recorder.callback());
    auto reporter = InterfaceAvailabilityReporter::start(std::make_shared<RouteNetlinkMonitor>(), monitor);
    ASSERT_TRUE(reporter) << reporter.error().description();
    ASSERT_TRUE(MainQueue::runUntil([&] { return !recorder.calls.empty(); }, kTimeout));

    // Whatever this machine has, the monitor holds what the system table says now.
    std::mutex mutex;
    std::condition_variable read;
    // Only the first table is kept, since the handler may be called again if the system's
    // interfaces change.
    std::optional<bool> expected;
    RouteNetlinkMonitor reader;
    ASSERT_TRUE(reader.start(DispatchQueue::createSerial("com.orvane.test.table"), [&](const NetworkInterfaceSnapshot& snapshot) {
        std::lock_guard lock(mutex);
        if (!expected)
            expected = snapshot.hasUsableInterface();
        read.notify_all();
    }));
    std::unique_lock lock(mutex);
    // The predicate also covers a table that arrived before the wait began.
    ASSERT_TRUE(read.wait_for(lock, kTimeout, [&] { return expected.has_value(); }));
    // A handler that is running now needs this mutex, so it is released before the reader is
    // stopped.
    lock.unlock();
    reader.stop();
    EXPECT_EQ(recorder.calls.front().interfaceEnabled(), *expected);
}

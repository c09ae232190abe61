// The daemon's reachability: the interface table judged as reachable or not, repeated reports of one state
// acted on once, and the discovery refreshed once when the internet connection comes back.
#include <net/if.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/ApplicationReachability.h"
#include "FileSystem/Networking/InterfaceNetworkReachability.h"
#include "tests/support/RecordingLogBackend.h"

namespace {

// A reachability the test drives: its reports are the test's calls.
class ManualReachability final : public NetworkReachability {
public:
    explicit ManualReachability(bool reachable) : m_reachable(reachable) {}
    bool isReachable() const override { return m_reachable; }
    void setReachableBlock(Callback block) override { m_reachableBlock = std::move(block); }
    void setUnreachableBlock(Callback block) override { m_unreachableBlock = std::move(block); }
    Status startNotifier() override
    {
        started = true;
        return {};
    }
    void stopNotifier() override {}
    void report(bool reachable)
    {
        m_reachable = reachable;
        auto& block = reachable ? m_reachableBlock : m_unreachableBlock;
        if (block)
            block();
    }
    bool started = false;

private:
    bool m_reachable;
    Callback m_reachableBlock;
    Callback m_unreachableBlock;
};

// An interface table source the test feeds.
class ManualInterfaceSource final : public NetworkInterfaceEventSource {
public:
    explicit ManualInterfaceSource(NetworkInterfaceSnapshot first) : m_first(std::move(first)) {}
    Status start(DispatchQueuePtr queue, Handler handler) override
    {
        m_queue = std::move(queue);
        m_handler = std::move(handler);
        report(m_first);
        return {};
    }
    void stop() override { m_handler = nullptr; }
    void report(const NetworkInterfaceSnapshot& table)
    {
        auto handler = m_handler;
        m_queue->async([handler, table] {
            if (handler)
                handler(table);
        });
    }
    void drain() { m_queue->sync([] {}); }

private:
    NetworkInterfaceSnapshot m_first;
    DispatchQueuePtr m_queue;
    Handler m_handler;
};

NetworkInterfaceSnapshot table(bool withNetwork)
{
    NetworkInterfaceSnapshot snapshot;
    snapshot.interfaces[1] = {1, "lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, {{AF_INET, "127.0.0.1", 8, 254}}};
    unsigned flags = withNetwork ? (IFF_UP | IFF_RUNNING) : IFF_UP;
    snapshot.interfaces[2] = {2, "eth0", flags, {{AF_INET, "192.0.2.2", 24, 0}}};
    return snapshot;
}

// Records every level of the shared logger while it lives (other tests' preferences may have lowered it).
struct SharedLogRecording {
    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
    int level = Logging::level();
    SharedLogRecording()
    {
        Logging::updateLevel(static_cast<int>(LoggingLevel::verbose));
        Logger::sharedLogger()->updateBackends({log});
        Logger::sharedLogger()->flush();
    }
    ~SharedLogRecording()
    {
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
        Logging::updateLevel(level);
    }
    std::vector<std::string> statusChanges()
    {
        Logger::sharedLogger()->flush();
        std::vector<std::string> statuses;
        for (const auto& record : log->records())
            if (record.message == "Network status change")
                statuses.push_back(record.params.value("status", ""));
        return statuses;
    }
};

TEST(InterfaceNetworkReachability, ReachableOnlyWithAnInterfaceBeyondLoopbackThatCarriesTraffic)
{
    auto source = std::make_shared<ManualInterfaceSource>(table(false));
    InterfaceNetworkReachability reachability(source);
    std::mutex mutex;
    std::vector<bool> reports;
    reachability.setReachableBlock([&] {
        std::lock_guard lock(mutex);
        reports.push_back(true);
    });
    reachability.setUnreachableBlock([&] {
        std::lock_guard lock(mutex);
        reports.push_back(false);
    });
    EXPECT_TRUE(reachability.isReachable());  // assumed until the system was read
    ASSERT_TRUE(reachability.startNotifier());
    EXPECT_FALSE(reachability.isReachable());  // the first table is judged before startNotifier returns
    source->report(table(true));
    source->drain();
    EXPECT_TRUE(reachability.isReachable());
    source->report(table(true));
    source->drain();
    reachability.stopNotifier();
    source->report(table(false));
    source->drain();
    EXPECT_EQ(reports, (std::vector<bool>{false, true, true}));
}

TEST(ApplicationReachability, ActsOnceForEachChangeOfTheConnection)
{
    SharedLogRecording recording;
    auto callbacks = DispatchQueue::createSerial("test.connection.callbacks");
    auto monitor = ConnectionMonitor::create(callbacks);
    auto reachability = std::make_shared<ManualReachability>(true);
    std::vector<std::string> generalActions;
    std::vector<bool> interfaceReports;
    int refreshes = 0;
    ApplicationReachability::Collaborators collaborators;
    collaborators.reachability = reachability;
    collaborators.connectionMonitor = monitor;
    collaborators.interfaceAvailabilityChanged = [&](bool available) { interfaceReports.push_back(available); };
    collaborators.refreshDiscovery = [&](std::function<void(bool)> completion) {
        ++refreshes;
        completion(true);
    };
    collaborators.generalActionsLog = [&](const std::string& line) { generalActions.push_back(line); };
    auto application = ApplicationReachability::start(std::move(collaborators));
    EXPECT_TRUE(reachability->started);
    EXPECT_EQ(interfaceReports, std::vector<bool>{true});  // the state at start

    reachability->report(false);
    reachability->report(false);
    EXPECT_FALSE(monitor->isInterfaceEnabled());
    reachability->report(true);
    reachability->report(true);
    EXPECT_TRUE(monitor->isInterfaceEnabled());
    EXPECT_EQ(recording.statusChanges(), (std::vector<std::string>{"unreachable", "reachable"}));
    EXPECT_EQ(generalActions, (std::vector<std::string>{"Internet connection state changed to not reachable",
                                                        "Internet connection state changed to reachable"}));
    EXPECT_EQ(interfaceReports, (std::vector<bool>{true, false, true}));

    // The connection monitor's internet connection (interface and sync) went and came back while the
    // reachability reported above; each return refreshes once, every other change does nothing.
    callbacks->sync([] {});
    EXPECT_EQ(refreshes, 1);
    monitor->setSyncAvailabilityWithState(false);
    monitor->setSyncAvailabilityWithState(false);
    monitor->setSyncAvailabilityWithState(true);
    monitor->setSyncAvailabilityWithState(true);
    monitor->setInterfaceAvailabilityWithState(true);
    callbacks->sync([] {});
    EXPECT_EQ(refreshes, 2);
    Logger::sharedLogger()->flush();
    auto messages = recording.log->messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Refreshed discovery due to network change"), 2);
}

TEST(ApplicationReachability, ConnectionThatNeverWentAwayRefreshesNothing)
{
    auto callbacks = DispatchQueue::createSerial("test.connection.callbacks");
    auto monitor = ConnectionMonitor::create(callbacks);
    auto reachability = std::make_shared<ManualReachability>(true);
    int refreshes = 0;
    ApplicationReachability::Collaborators collaborators;
    collaborators.reachability = reachability;
    collaborators.connectionMonitor = monitor;
    collaborators.refreshDiscovery = [&](std::function<void(bool)> completion) {
        ++refreshes;
        completion(false);
    };
    collaborators.generalActionsLog = [](const std::string&) {};
    auto application = ApplicationReachability::start(std::move(collaborators));
    for (int round = 0; round < 3; ++round) {
        reachability->report(true);
        monitor->setSyncAvailabilityWithState(true);
    }
    callbacks->sync([] {});
    EXPECT_EQ(refreshes, 0);
    // Once the daemon's object is gone, nothing is called any more.
    application.reset();
    monitor->setSyncAvailabilityWithState(false);
    monitor->setSyncAvailabilityWithState(true);
    reachability->report(false);
    callbacks->sync([] {});
    EXPECT_EQ(refreshes, 0);
}

}  // namespace

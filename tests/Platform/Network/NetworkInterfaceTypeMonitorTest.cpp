// The interface-type monitor: which kind of interface a reported table gives (a fed source), how links
// are told apart from their sysfs description (a folder laid out as the kernel does), and the monitor over
// the real rtnetlink socket and the real sysfs, where the loopback interface is always present.
#include <net/if.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Network/NetworkInterfaceTypeMonitor.h"
#include "Platform/Network/RouteNetlinkMonitor.h"
#include "tests/support/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using Type = NetworkInterfaceType;
using namespace std::chrono_literals;

// A link carries traffic only with both flags. A later case gives a Wi-Fi link IFF_UP alone, and
// the wired link is chosen instead.
constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

NetworkInterface link(int index, std::string name, unsigned flags, std::vector<std::pair<std::string, unsigned>> addresses)
{
    NetworkInterface interface{index, std::move(name), flags, {}};
    for (auto& [text, scope] : addresses)
        interface.addresses.push_back({text.find(':') != std::string::npos ? AF_INET6 : AF_INET, text, 24, scope});
    return interface;
}

// The map is keyed by interface index, so each interface in one table needs its own index; a
// repeated index would leave only the last one.
NetworkInterfaceSnapshot table(std::vector<NetworkInterface> interfaces)
{
    NetworkInterfaceSnapshot snapshot;
    for (auto& interface : interfaces)
        snapshot.interfaces[interface.index] = interface;
    return snapshot;
}

// Kinds by name, as a classifier.
Type byName(const NetworkInterface& interface)
{
    if (interface.name.starts_with("wl"))
        return Type::wifi;
    if (interface.name.starts_with("wwan"))
        return Type::cellular;
    if (interface.name.starts_with("en"))
        return Type::wiredEthernet;
    if (interface.name == "lo")
        return Type::loopback;
    // Tunnels such as "tun0" end here. They can make the path usable but give it no reportable
    // kind, which the "another kind" cases rely on.
    return Type::other;
}

// Both addresses have host scope, so this interface alone never makes the path usable in the cases
// below.
const NetworkInterface kLoopback = link(1, "lo", kUp | IFF_LOOPBACK, {{"127.0.0.1", 254}, {"::1", 254}});

TEST(NetworkInterfaceTypeMonitorTest, TheKindIsTheFirstOfWiFiCellularWiredAndLoopbackThatThePathUses)
{
    // One call of typeAfter(): the table, the kind known before it and the kind expected after it.
    // An empty optional means the kind is unknown.
    struct Case {
        const char* name;
        std::vector<NetworkInterface> interfaces;
        std::optional<Type> before;
        std::optional<Type> expected;
    };
    // Two decisions are covered. First, whether some non-loopback interface is running with a wide
    // enough address: with kLoopback alone it is not, and the earlier kind is dropped. Then, which
    // kind to report: with only "tun0" usable no listed kind matches, so an earlier wifi stays
    // wifi, while "enp3s0" replaces it with wiredEthernet. Loopback with a global address counts
    // only because "tun0" already satisfies the path.
    const std::vector<Case> cases = {
        {"wired and Wi-Fi: Wi-Fi first", {kLoopback, link(2, "enp3s0", kUp, {{"192.168.1.5", 0}}), link(3, "wlp2s0", kUp, {{"10.0.0.7", 0}})},
         std::nullopt, Type::wifi},
        {"wired and cellular: cellular first",
         {link(2, "enp3s0", kUp, {{"192.168.1.5", 0}}), link(4, "wwan0", kUp, {{"100.64.1.1", 0}})}, std::nullopt, Type::cellular},
        {"wired only", {kLoopback, link(2, "enp3s0", kUp, {{"2001:db8::5", 0}})}, Type::wifi, Type::wiredEthernet},
        {"Wi-Fi down, wired up", {link(2, "enp3s0", kUp, {{"192.168.1.5", 0}}), link(3, "wlp2s0", IFF_UP, {{"10.0.0.7", 0}})},
         std::nullopt, Type::wiredEthernet},
        {"Wi-Fi with a link-local address only does not carry the path",
         {link(2, "enp3s0", kUp, {{"192.168.1.5", 0}}), link(3, "wlp2s0", kUp, {{"fe80::1", 253}})}, std::nullopt, Type::wiredEthernet},
        {"loopback with a global address is used, last", {link(1, "lo", kUp | IFF_LOOPBACK, {{"203.0.113.9", 0}}), link(5, "tun0", kUp, {{"10.8.0.2", 0}})},
         std::nullopt, Type::loopback},
        {"satisfied over another kind only keeps what was known", {kLoopback, link(5, "tun0", kUp, {{"10.8.0.2", 0}})}, Type::wifi, Type::wifi},
        {"satisfied over another kind, nothing known", {kLoopback, link(5, "tun0", kUp, {{"10.8.0.2", 0}})}, std::nullopt, std::nullopt},
        {"only loopback: not satisfied", {kLoopback}, Type::wiredEthernet, std::nullopt},
        {"no interface at all", {}, Type::wifi, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkInterfaceTypeMonitor::typeAfter(table(c.interfaces), c.before, byName), c.expected);
    }
}

// Reports tables the test hands it, on the queue the monitor gave, as the rtnetlink monitor does.
class FedSource final : public NetworkInterfaceEventSource {
public:
    // A refused start stores nothing and is not counted, so m_starts holds successful starts only.
    Status start(DispatchQueuePtr queue, Handler handler) override
    {
        std::lock_guard lock(m_mutex);
        if (m_refuse)
            return makeUnexpected(Error::make("test", 1, "no netlink"));
        m_queue = std::move(queue), m_handler = std::move(handler);
        ++m_starts;
        return {};
    }
    // Only the handler is dropped. The queue stays, so report() can still be called after a stop
    // and then runs a block that does nothing.
    void stop() override
    {
        std::lock_guard lock(m_mutex);
        m_handler = nullptr;
    }
    // Reports the table and waits until the report ran.
    void report(const NetworkInterfaceSnapshot& snapshot)
    {
        DispatchQueuePtr queue;
        Handler handler;
        {
            // Queue and handler are copied under the lock, which is released before the handler
            // runs. A handler that led back into stop() would otherwise block on the same mutex.
            std::lock_guard lock(m_mutex);
            queue = m_queue, handler = m_handler;
        }
        // A fatal assertion returns from report() only; the calling test goes on. It fails when
        // report() comes before a successful start.
        ASSERT_TRUE(queue);
        // Waiting for the block lets a test check the monitor right after report() without
        // polling, and keeps the snapshot reference valid while the handler uses it.
        queue->sync([&] {
            if (handler)
                handler(snapshot);
        });
    }
    int starts()
    {
        std::lock_guard lock(m_mutex);
        return m_starts;
    }
    // Empty until a start has handed over a queue.
    std::string queueLabel()
    {
        std::lock_guard lock(m_mutex);
        return m_queue ? m_queue->label() : std::string();
    }
    // Takes no lock, so call it before the source is given to a monitor.
    void refuse() { m_refuse = true; }

private:
    // Guards the queue, the handler and the start count, which the test thread and the monitor's
    // calls share.
    std::mutex m_mutex;
    DispatchQueuePtr m_queue;
    Handler m_handler;
    int m_starts = 0;
    bool m_refuse = false;
};

TEST(NetworkInterfaceTypeMonitorTest, FollowsTheReportedTablesOnItsQueueAndAnswersWiFi)
{
    // The test keeps its own reference, so it can feed tables and read the counters while the
    // monitor holds the source too.
    auto source = std::make_shared<FedSource>();
    NetworkInterfaceTypeMonitor monitor(source, byName);
    EXPECT_EQ(monitor.connectionType(), std::nullopt);
    EXPECT_FALSE(monitor.isConnectedOverWiFi());
    ASSERT_TRUE(monitor.start());
    // A repeated start answers success but does not reach the source again, which the count of 1
    // proves.
    ASSERT_TRUE(monitor.start());  // once only
    EXPECT_EQ(source->starts(), 1);
    EXPECT_EQ(source->queueLabel(), "com.orvane.networking.helper.interfaceType.serial");

    source->report(table({kLoopback, link(3, "wlp2s0", kUp, {{"10.0.0.7", 0}})}));
    EXPECT_EQ(monitor.connectionType(), Type::wifi);
    EXPECT_TRUE(monitor.isConnectedOverWiFi());
    source->report(table({kLoopback, link(2, "enp3s0", kUp, {{"192.168.1.5", 0}})}));
    EXPECT_EQ(monitor.connectionType(), Type::wiredEthernet);
    EXPECT_FALSE(monitor.isConnectedOverWiFi());
    // With loopback alone the path is not satisfied, so the wired kind is cleared, not kept.
    source->report(table({kLoopback}));
    EXPECT_EQ(monitor.connectionType(), std::nullopt);
    source->report(table({kLoopback, link(4, "wwan0", kUp, {{"100.64.1.1", 0}})}));
    EXPECT_EQ(monitor.connectionType(), Type::cellular);

    // After stop no report reaches it.
    monitor.stop();
    source->report(table({kLoopback, link(3, "wlp2s0", kUp, {{"10.0.0.7", 0}})}));
    // Stopping does not reset the answer: cellular, the last kind seen before the stop, remains
    // although the table now shows Wi-Fi.
    EXPECT_EQ(monitor.connectionType(), Type::cellular);
}

// The source's error must come out of the monitor's own start(), and no kind may be made up for
// it.
TEST(NetworkInterfaceTypeMonitorTest, ASourceThatCannotReadTheSystemFailsTheStartAndLeavesTheKindUnknown)
{
    auto source = std::make_shared<FedSource>();
    source->refuse();
    NetworkInterfaceTypeMonitor monitor(source, byName);
    EXPECT_FALSE(monitor.start());
    EXPECT_EQ(monitor.connectionType(), std::nullopt);
    EXPECT_FALSE(monitor.isConnectedOverWiFi());
}

// Gives each test a temporary folder that stands in for the sysfs network folder, with one
// subfolder per link.
class SysfsClassifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X characters in place, so it needs a writable string; afterwards
        // the pattern holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "orvane-sysfs-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_root = pattern;
    }
    void TearDown() override
    {
        std::error_code code;
        // The error_code overload keeps a failed clean-up from throwing out of the fixture.
        fs::remove_all(m_root, code);
    }
    // Writes what the classifier reads for one link: the number in "type", the "uevent" lines and,
    // if given, a marker subfolder. An empty devtype leaves the DEVTYPE line out altogether. Both
    // files are closed on return, so their text is on disk before any lookup.
    void device(const std::string& name, int linkType, const std::string& devtype = {}, const std::string& marker = {})
    {
        fs::create_directories(m_root / name);
        std::ofstream(m_root / name / "type") << linkType << "\n";
        std::ofstream uevent(m_root / name / "uevent");
        uevent << "INTERFACE=" << name << "\n";
        if (!devtype.empty())
            uevent << "DEVTYPE=" << devtype << "\n";
        if (!marker.empty())
            fs::create_directories(m_root / name / marker);
    }
    fs::path m_root;
};

TEST_F(SysfsClassifierTest, TellsLinksApartByTheirKernelDescription)
{
    // The links are chosen in pairs that share a type number. "wwan0" and "tun0" differ only by
    // DEVTYPE, as do "docker0" and "enp3s0". "wlan1" has no DEVTYPE, so its "wireless" folder
    // alone marks it as Wi-Fi.
    device("wlp2s0", 1, "wlan", "phy80211");
    device("wlan1", 1, "", "wireless");
    device("wwan0", 65534, "wwan");
    device("enp3s0", 1);
    device("lo", 772);
    device("docker0", 1, "bridge");
    device("tun0", 65534);
    SysfsNetworkInterfaceClassifier classifier(m_root);
    // "gone0" has no folder, and "../wlp2s0" is a name that would step out of the root; both
    // answer other.
    const std::vector<std::pair<std::string, Type>> cases = {
        {"wlp2s0", Type::wifi},          {"wlan1", Type::wifi},  {"wwan0", Type::cellular},
        {"enp3s0", Type::wiredEthernet}, {"lo", Type::loopback}, {"docker0", Type::other},
        {"tun0", Type::other},           {"gone0", Type::other}, {"../wlp2s0", Type::other},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // Every link has index 9 and no loopback flag, so the answer must come from the folder
        // found by name, for "lo" as well.
        EXPECT_EQ(classifier.typeOf(link(9, name, kUp, {})), expected);
    }
    // A link the kernel flags as loopback is loopback without its description.
    EXPECT_EQ(classifier.typeOf(link(9, "gone1", kUp | IFF_LOOPBACK, {})), Type::loopback);
}

// The real rtnetlink socket and the real sysfs: the machine's loopback is classified as loopback, and the
// monitor's first report gives the kind that the same table gives.
TEST(NetworkInterfaceTypeMonitorRealTest, FollowsTheSystemsTable)
{
    SysfsNetworkInterfaceClassifier classifier;
    EXPECT_EQ(classifier.typeOf(link(1, "lo", kUp | IFF_LOOPBACK, {})), Type::loopback);

    std::mutex mutex;
    std::condition_variable changed;
    // Keeps the first report only, so the kind expected later comes from the table as it was at
    // the start.
    std::optional<NetworkInterfaceSnapshot> first;
    // Declared after the mutex, condition and snapshot that its handler captures, so an early
    // return destroys it before them.
    RouteNetlinkMonitor reader;
    auto started = reader.start(DispatchQueue::createSerial("com.orvane.test.interfaces"), [&](const NetworkInterfaceSnapshot& snapshot) {
        std::lock_guard lock(mutex);
        if (!first)
            first = snapshot;
        changed.notify_all();
    });
    // An environment that forbids the socket, such as a sandbox, skips the test and does not fail
    // it.
    if (!started)
        GTEST_SKIP() << "rtnetlink is not readable here: " << started.error().message;
    {
        std::unique_lock lock(mutex);
        // The predicate covers a report that arrives before the wait begins, as well as spurious
        // wake-ups.
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return first.has_value(); }));
    }
    reader.stop();
    // Reading the snapshot without the lock is possible here because the handler writes it only
    // while it is empty.
    ASSERT_NE(first->interfaceNamed("lo"), nullptr);
    auto classify = [&](const NetworkInterface& interface) { return classifier.typeOf(interface); };
    // Uses the same rule as the monitor, with no earlier kind, which is also how a new monitor
    // begins. The result therefore fits whatever links the machine has.
    auto expected = NetworkInterfaceTypeMonitor::typeAfter(*first, std::nullopt, classify);

    // Needs a new source, because a RouteNetlinkMonitor starts only once and the reader has been
    // used.
    NetworkInterfaceTypeMonitor monitor(std::make_shared<RouteNetlinkMonitor>(), classify);
    ASSERT_TRUE(monitor.start());
    // The first report is queued before start() returns; it has run once a task queued after it ran.
    waitFor([&] { return monitor.connectionType() == expected; });
    EXPECT_EQ(monitor.connectionType(), expected);
    monitor.stop();
}

}  // namespace

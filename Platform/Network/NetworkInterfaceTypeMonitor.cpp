/*
 * Reduces each reported interface table to a single interface kind and keeps the latest one for
 * callers on any thread. The source delivers a table to the handler made in start(), typeAfter()
 * filters its interfaces and asks the classifier about those left, and the result replaces the
 * kind held in the shared State. The default classifier reads small sysfs files on each call and
 * caches nothing. Two mutexes split the work: m_mutex puts start() and stop() in order, while the
 * one in State guards the kind, so a report never waits for a start() in progress.
 */
#include "Platform/Network/NetworkInterfaceTypeMonitor.h"

#include <fstream>
#include <net/if.h>

#include "Platform/Network/RouteNetlinkMonitor.h"

namespace {

constexpr int kLinkTypeEthernet = 1;     // ARPHRD_ETHER
constexpr int kLinkTypeLoopback = 772;   // ARPHRD_LOOPBACK

// The first line of a small sysfs file, or empty.
std::string firstLine(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The DEVTYPE of a link's "uevent" file, or empty.
std::string deviceType(const std::filesystem::path& folder)
{
    std::ifstream file(folder / "uevent");
    std::string line;
    // The walk ends after 64 lines at the latest. The prefix is eight characters long, so
    // "DEVTYPE=wlan" gives "wlan".
    for (int count = 0; count < 64 && std::getline(file, line); ++count)
        if (line.starts_with("DEVTYPE="))
            return line.substr(8);
    return {};
}

// An interface the path goes over: up, running and holding an address that reaches beyond the host.
bool carriesTraffic(const NetworkInterface& interface)
{
    if (!interface.isUp() || !interface.isRunning())
        return false;
    for (const auto& address : interface.addresses)
        if (address.scope == 0 || address.scope == 200)
            return true;
    return false;
}

}  // namespace

NetworkInterfaceType SysfsNetworkInterfaceClassifier::typeOf(const NetworkInterface& interface) const
{
    // A name is one path component of the kernel's; anything else is not looked up.
    if (interface.name.empty() || interface.name.find('/') != std::string::npos || interface.name == "." ||
        interface.name == "..")
        return interface.isLoopback() ? NetworkInterfaceType::loopback : NetworkInterfaceType::other;
    const auto folder = m_root / interface.name;
    // Passing an error code keeps exists() from throwing when a folder is missing or unreadable;
    // the answer is then simply false.
    std::error_code code;
    const auto type = deviceType(folder);
    // Wi-Fi is tested before the link type because wireless links usually report type 1 as well
    // and would otherwise come near the wired case.
    if (std::filesystem::exists(folder / "wireless", code) || std::filesystem::exists(folder / "phy80211", code) || type == "wlan")
        return NetworkInterfaceType::wifi;
    if (type == "wwan")
        return NetworkInterfaceType::cellular;
    // The value -1 matches neither link type. It stays when the file is missing, empty or out of
    // range, since std::stoi then throws, and the loopback flag alone can still decide.
    int linkType = -1;
    try {
        linkType = std::stoi(firstLine(folder / "type"));
    } catch (const std::exception&) {
    }
    if (linkType == kLinkTypeLoopback || interface.isLoopback())
        return NetworkInterfaceType::loopback;
    // Bridges, bonds and VLANs are Ethernet-typed too, but name their kind in DEVTYPE.
    if (linkType == kLinkTypeEthernet && type.empty())
        return NetworkInterfaceType::wiredEthernet;
    return NetworkInterfaceType::other;
}

NetworkInterfaceTypeMonitor& NetworkInterfaceTypeMonitor::shared()
{
    static NetworkInterfaceTypeMonitor* monitor = new NetworkInterfaceTypeMonitor(
        std::make_shared<RouteNetlinkMonitor>(),
        [classifier = SysfsNetworkInterfaceClassifier()](const NetworkInterface& interface) { return classifier.typeOf(interface); });
    return *monitor;  // never destroyed: asked from any thread until the process ends
}

NetworkInterfaceTypeMonitor::NetworkInterfaceTypeMonitor(std::shared_ptr<NetworkInterfaceEventSource> source, Classifier classify)
    : m_source(std::move(source)), m_classify(std::move(classify)), m_serialQueue(DispatchQueue::createSerial(kQueueLabel)),
      m_state(std::make_shared<State>())
{
}

NetworkInterfaceTypeMonitor::~NetworkInterfaceTypeMonitor()
{
    stop();
}

Status NetworkInterfaceTypeMonitor::start()
{
    MutexLock lock(m_mutex);
    if (m_started)
        return {};
    // The handler holds the state weakly and its own copy of the classifier, never the monitor
    // itself, so a late report finds the lock failing and returns.
    std::weak_ptr<State> weakState = m_state;
    auto started = m_source->start(m_serialQueue, [weakState, classify = m_classify](const NetworkInterfaceSnapshot& snapshot) {
        auto state = weakState.lock();
        if (!state)
            return;
        MutexLock stateLock(state->mutex);
        // The old kind is read and the new one stored under one lock. The classifier runs inside
        // it too, so connectionType() waits until the whole table has been judged.
        state->connectionType = typeAfter(snapshot, state->connectionType, classify);
    });
    if (!started)
        return started;
    m_started = true;
    return {};
}

void NetworkInterfaceTypeMonitor::stop()
{
    MutexLock lock(m_mutex);
    if (m_started)
        m_source->stop();
}

std::optional<NetworkInterfaceType> NetworkInterfaceTypeMonitor::connectionType() const
{
    MutexLock lock(m_state->mutex);
    return m_state->connectionType;
}

std::optional<NetworkInterfaceType> NetworkInterfaceTypeMonitor::typeAfter(const NetworkInterfaceSnapshot& snapshot,
                                                                           std::optional<NetworkInterfaceType> before,
                                                                           const Classifier& classify)
{
    if (!snapshot.hasUsableInterface())
        return std::nullopt;
    // Indexed by the enum's value, wifi 0 to loopback 3. The value of other is 4, past the end,
    // which is why it is filtered out before the array is written.
    bool used[4] = {false, false, false, false};
    for (const auto& [index, interface] : snapshot.interfaces) {
        if (!carriesTraffic(interface))
            continue;
        auto type = classify(interface);
        if (type != NetworkInterfaceType::other)
            used[static_cast<int>(type)] = true;
    }
    // The list order is the ranking, whatever the interface indexes are: with wired Ethernet at
    // index 2 and Wi-Fi at index 3, the answer is Wi-Fi.
    for (auto type : {NetworkInterfaceType::wifi, NetworkInterfaceType::cellular, NetworkInterfaceType::wiredEthernet,
                      NetworkInterfaceType::loopback})
        if (used[static_cast<int>(type)])
            return type;
    return before;
}

// The kind of network interface the machine's traffic currently goes over (Wi-Fi, cellular, wired
// Ethernet, loopback), followed from the interface table that rtnetlink reports. Separate from the
// connection monitors, which say whether there is a connection at all: this one only remembers the kind,
// so that callers can tell whether the machine is on Wi-Fi.
//
// The network path is "satisfied" while some interface other than loopback is up, running and has an
// address of global or site scope; the interfaces the path uses are those that are up, running and hold
// such an address. On each report of the table, a satisfied path stores the first of Wi-Fi, cellular,
// wired Ethernet and loopback that it uses (a path over none of them keeps the kind known before); a path
// that is not satisfied clears it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Error.h"
#include "Platform/Network/NetworkInterfaceEventSource.h"
#include "Platform/Dispatch/Mutex.h"

enum class NetworkInterfaceType { wifi, cellular, wiredEthernet, loopback, other };

// The kind of a link by the kernel's description of it below a sysfs folder ("/sys/class/net" on a live
// system): "wireless" or "phy80211" or DEVTYPE=wlan is Wi-Fi, DEVTYPE=wwan is cellular, link type 772 (or
// the loopback flag) is loopback, link type 1 without a DEVTYPE wired Ethernet; anything else (tunnels,
// bridges, bonds, VLANs) is other. Stateless: thread-safe.
class SysfsNetworkInterfaceClassifier {
public:
    explicit SysfsNetworkInterfaceClassifier(std::filesystem::path root = "/sys/class/net") : m_root(std::move(root)) {}
    NetworkInterfaceType typeOf(const NetworkInterface& interface) const;

private:
    // Set once in the constructor.
    const std::filesystem::path m_root;
};

// Thread-safe: all methods; the kind is written on the monitor's serial queue and read under the state's
// mutex. Reports that arrive after the monitor is gone find only the shared state.
class NetworkInterfaceTypeMonitor {
public:
    using Classifier = std::function<NetworkInterfaceType(const NetworkInterface&)>;
    static constexpr const char* kQueueLabel = "com.orvane.networking.helper.interfaceType.serial";

    // The process's monitor over rtnetlink and sysfs, made on first use (not started).
    static NetworkInterfaceTypeMonitor& shared();

    // `source`: where the interface table comes from; `classify`: the kind of one interface.
    NetworkInterfaceTypeMonitor(std::shared_ptr<NetworkInterfaceEventSource> source, Classifier classify);
    ~NetworkInterfaceTypeMonitor();
    NetworkInterfaceTypeMonitor(const NetworkInterfaceTypeMonitor&) = delete;
    NetworkInterfaceTypeMonitor& operator=(const NetworkInterfaceTypeMonitor&) = delete;

    // Starts following the table on the monitor's queue; a second call does nothing. Fails when the
    // source cannot read the system (the kind then stays unknown).
    Status start();
    // Ends the following (the destructor does it too).
    void stop();

    // The kind of interface in use; none until known and while there is no usable path.
    std::optional<NetworkInterfaceType> connectionType() const;
    bool isConnectedOverWiFi() const { return connectionType() == NetworkInterfaceType::wifi; }

    // The kind a table gives, from the kind known before; for the monitor and its tests.
    static std::optional<NetworkInterfaceType> typeAfter(const NetworkInterfaceSnapshot& snapshot,
                                                         std::optional<NetworkInterfaceType> before, const Classifier& classify);

private:
    struct State {
        Mutex mutex;
        std::optional<NetworkInterfaceType> connectionType GUARDED_BY(mutex);
    };

    // Set once in the constructor.
    const std::shared_ptr<NetworkInterfaceEventSource> m_source;
    const Classifier m_classify;
    const DispatchQueuePtr m_serialQueue;
    const std::shared_ptr<State> m_state;
    Mutex m_mutex;
    bool m_started GUARDED_BY(m_mutex) = false;
};

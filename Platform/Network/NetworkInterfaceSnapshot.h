// What the system reports of its network interfaces at one moment: each interface's index, name, flags
// and addresses, and whether any of them can carry traffic beyond this machine.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// One address of an interface as the kernel reports it. Value type.
struct NetworkInterfaceAddress {
    int family = 0;              // AF_INET or AF_INET6
    std::string address;         // numeric text, "127.0.0.1", "::1"
    unsigned prefixLength = 0;
    unsigned scope = 0;          // RT_SCOPE_*: 0 universe (global), 200 site, 253 link, 254 host
    bool operator==(const NetworkInterfaceAddress&) const = default;
};

// One interface. Value type.
struct NetworkInterface {
    int index = 0;
    std::string name;
    unsigned flags = 0;  // IFF_* of the link
    std::vector<NetworkInterfaceAddress> addresses;

    bool isUp() const;
    bool isRunning() const;
    bool isLoopback() const;
    bool operator==(const NetworkInterface&) const = default;
};

// Value type: a copy of the interface table keyed by interface index.
struct NetworkInterfaceSnapshot {
    std::map<int, NetworkInterface> interfaces;

    const NetworkInterface* interfaceNamed(const std::string& name) const;
    // True when an interface other than a loopback one is up, running and has an address of global or
    // site scope: the machine can reach a network. Link-local addresses alone do not count.
    bool hasUsableInterface() const;
    bool operator==(const NetworkInterfaceSnapshot&) const = default;
};

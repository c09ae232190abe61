// A running network adapter of this machine with one of its addresses and the mask of that address, and
// the rule whether another address lies on its subnet. Addresses are raw bytes (4 for IPv4, 16 for IPv6).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct IPAddress {
    std::vector<unsigned char> bytes;
    std::string text;  // the usual text form
};

// Turns a text into an address: IPv4 first, then IPv6 (a "%zone" suffix is ignored); none otherwise.
struct IPAddressFactory {
    static std::optional<IPAddress> make(const std::string& text);
};

// Plain value.
struct NetworkAdapter {
    std::string name;
    IPAddress ip;
    IPAddress netmask;

    // Whether `address` is on this adapter's subnet: same lengths, and equal under the mask byte by byte.
    bool isOnSameSubnet(const IPAddress& address) const;
};

// The machine's adapters; implementations say where they may be called.
class NetworkAdaptersProviderProtocol {
public:
    virtual ~NetworkAdaptersProviderProtocol() = default;
    virtual std::vector<NetworkAdapter> fetchNetworkAdapters() const = 0;
};

// The Wi-Fi access point the machine's primary connection goes through, as NetworkManager reports it on
// the system bus: the access point's hardware address (its BSSID). Without NetworkManager, or on a
// connection that is not Wi-Fi, there is none.
#pragma once

#include <chrono>
#include <optional>
#include <string>

// Stateless; thread-safe (each read opens its own bus connection). Each call on the bus waits at most
// kCallTimeout, so a NetworkManager that does not answer costs a few seconds, never a hang.
class NetworkManagerWiFiAccessPoint {
public:
    static constexpr std::chrono::seconds kCallTimeout{3};

    // The BSSID of the primary connection's access point, e.g. "AA:BB:CC:DD:EE:FF"; none when it
    // cannot be told.
    static std::optional<std::string> currentBSSID();
    // The same, read from the bus at that D-Bus address (a private bus in tests).
    static std::optional<std::string> currentBSSID(const std::string& busAddress);
};

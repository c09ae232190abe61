// The Wi-Fi access point the machine's primary connection goes through, as NetworkManager reports it on
// the system bus: the access point's hardware address (its BSSID). Without NetworkManager, or on a
// connection that is not Wi-Fi, there is none.
#pragma once

#include <optional>
#include <string>

// Stateless; thread-safe (each read opens its own bus connection).
class NetworkManagerWiFiAccessPoint {
public:
    // The BSSID of the primary connection's access point, e.g. "AA:BB:CC:DD:EE:FF"; none when it
    // cannot be told.
    static std::optional<std::string> currentBSSID();
};

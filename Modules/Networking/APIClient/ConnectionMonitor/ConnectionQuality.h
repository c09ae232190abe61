// How well a drive's connection works, as the connection monitor records it per drive.
#pragma once

#include <optional>
#include <string>

enum class ConnectionQuality : int {
    stable = 0,
    unstable = 1,
};

// None for anything but 0 and 1.
std::optional<ConnectionQuality> connectionQualityFromRawValue(long long rawValue);
// "stable" or "unstable".
std::string toString(ConnectionQuality quality);

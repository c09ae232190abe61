// The per-drive state of the route to the service: connected or not, directly or through the on-premises
// appliance. It travels as its integer (a bare JSON number).
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

enum class ConnectionState : int {
    connected = 0,            // reaches the cloud directly
    disconnected = 1,         // reaches nothing
    vortiqConnected = 2,      // routed through the appliance; the cloud is reachable
    vortiqLimitedAccess = 3,  // routed through the appliance; the cloud is not reachable
};

// None for an integer outside 0 to 3.
std::optional<ConnectionState> connectionStateFromRawValue(long long rawValue);
// The state of a drive whose selected backend changed: appliance or direct, online or offline.
ConnectionState connectionStateForBackend(bool isVortiq, bool isOnline);

// The connection monitor's readings; none means no state is recorded for the drive.
bool hasConnection(std::optional<ConnectionState> state);         // 0, 2 or none
bool hasAnyConnection(std::optional<ConnectionState> state);      // 0, 2, 3 or none
bool hasLimitedConnection(std::optional<ConnectionState> state);  // 3 only
bool canBeUnstable(std::optional<ConnectionState> state);         // 0 or 2 (quality decides)

void to_json(nlohmann::json& json, ConnectionState state);
// Throws nlohmann::json::exception for anything but an integer from 0 to 3.
void from_json(const nlohmann::json& json, ConnectionState& state);

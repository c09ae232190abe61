// ConnectionState: integer form and the monitor's readings.
#include "Common/Models/ConnectionState.h"

std::optional<ConnectionState> connectionStateFromRawValue(long long rawValue)
{
    // Checked before the cast, which would accept other integers too. The bounds are the first and
    // last enumerators and must move when a state is added.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<ConnectionState>(rawValue);
}

ConnectionState connectionStateForBackend(bool isVortiq, bool isOnline)
{
    if (isVortiq)
        return isOnline ? ConnectionState::vortiqConnected : ConnectionState::vortiqLimitedAccess;
    return isOnline ? ConnectionState::connected : ConnectionState::disconnected;
}

bool hasConnection(std::optional<ConnectionState> state)
{
    // A drive with no recorded state counts as connected, and testing that first also guards the
    // dereference.
    return !state || *state == ConnectionState::connected || *state == ConnectionState::vortiqConnected;
}

bool hasAnyConnection(std::optional<ConnectionState> state)
{
    return !state || *state != ConnectionState::disconnected;
}

bool hasLimitedConnection(std::optional<ConnectionState> state)
{
    // Comparing the optional itself makes an empty one false here, unlike in the two readings
    // above.
    return state == ConnectionState::vortiqLimitedAccess;
}

bool canBeUnstable(std::optional<ConnectionState> state)
{
    return state == ConnectionState::connected || state == ConnectionState::vortiqConnected;
}

void to_json(nlohmann::json& json, ConnectionState state)
{
    json = static_cast<int>(state);
}

void from_json(const nlohmann::json& json, ConnectionState& state)
{
    // Checked before reading, because the conversion would quietly turn 1.5 into 1.
    if (!json.is_number_integer())
        throw nlohmann::json::type_error::create(302, "connection state must be an integer", &json);
    auto decoded = connectionStateFromRawValue(json.get<long long>());
    if (!decoded)
        throw nlohmann::json::out_of_range::create(401, "connection state out of range", &json);
    // Assigned only after both checks, so a throw leaves the caller's value as it was.
    state = *decoded;
}

// Where a transfer came from: through a mounted drive (online) or the sync engine for the connected
// folder with a location id (offline). Written in JSON as {"isOnline", "locationId"}.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Value type.
struct TransferOrigin {
    bool isOnline = true;
    std::int64_t locationId = -1;  // -1 for online

    static TransferOrigin online() { return {true, -1}; }
    static TransferOrigin offlineWithLocationId(std::int64_t locationId) { return {false, locationId}; }

    nlohmann::json encode() const { return {{"isOnline", isOnline}, {"locationId", locationId}}; }
    // Both keys required, of their kinds.
    static Expected<TransferOrigin> decodeFrom(const nlohmann::json& json);
    friend bool operator==(const TransferOrigin&, const TransferOrigin&) = default;
};

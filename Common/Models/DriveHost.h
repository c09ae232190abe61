// The host through which a mounted drive reaches the service: the cloud or an on-premises appliance.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Value type. JSON object: "name", "url" (texts), "type" (0 cloud, 1 appliance), "state" (0 online,
// 1 offline).
struct DriveHost {
    std::string name;
    std::string url;
    std::int64_t type = 0;
    std::int64_t state = 0;

    bool operator==(const DriveHost&) const = default;
};

void to_json(nlohmann::json& json, const DriveHost& host);
// Throws nlohmann::json::exception on a missing key or a value of the wrong kind.
void from_json(const nlohmann::json& json, DriveHost& host);

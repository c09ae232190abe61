// One host a drive's daemon discovered: the cloud or an on-premises appliance, how it is doing and how
// fast it answered.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Value type.
struct HostEntry {
    enum Type : std::int64_t { cloud = 0, appliance = 1 };
    // The texts the command-line tool prints for them.
    enum Status : std::int64_t {
        availableOnline = 0,
        availableOffline = 1,
        unreachable = 2,
        unhealthy = 3,
        undetermined = 4,
        notSupported = 5,
    };

    std::string name;
    std::string url;
    std::int64_t type = cloud;
    std::int64_t status = availableOnline;
    nlohmann::json latency;  // as the daemon reported it

    bool operator==(const HostEntry&) const = default;
    // Backend type 0 is the cloud; any other value an appliance.
    static std::int64_t hostTypeFromBackendType(std::int64_t backendType) { return backendType == 0 ? cloud : appliance; }
    // The daemon's service state as a host status: 0 undetermined, 1 unreachable, 2 unhealthy, 3 not
    // supported, 4 available online, 5 available offline; anything else available online.
    static std::int64_t hostStatusFromServiceStatus(std::int64_t state);
};

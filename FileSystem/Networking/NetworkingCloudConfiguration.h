// What the drive's cloud configuration sets in its networking: whether appliance discovery runs
// ("canStashlinkBeSourceForZd"), whether appliance connections need the same subnet ("tdp.subnet", else
// the launch context's default) and, on an update, the connectivity checks' failures, time-out and
// troubleshooting addresses.
#pragma once

#include <nlohmann/json.hpp>

#include "FileSystem/Networking/OVHybridNetworkingBridge.h"

// Stateless; the bridge is thread-safe.
struct NetworkingCloudConfiguration {
    // The drive's entry of the configurations loaded at start (any JSON value): only a dictionary sets
    // anything; discovery changes only when the key is present.
    static void applyLoadedConfiguration(OVHybridNetworkingBridge& bridge, const nlohmann::json& value,
                                         bool sameSubnetRequiredByDefault);
    // A configuration dictionary of an update: an absent "canStashlinkBeSourceForZd" turns discovery off;
    // positive integers of "maxConnectivityCheckFailures" and "connectivityCheckTimeoutSec", and the
    // troubleshooting texts present and not null, go to the connectivity settings.
    static void applyUpdatedConfiguration(OVHybridNetworkingBridge& bridge, const nlohmann::json& configuration,
                                          bool sameSubnetRequiredByDefault);
};

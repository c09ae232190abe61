// One snapshot of the daemon's connectivity: a network interface is up, syncing is allowed, and where
// requests can go (the cloud, nowhere, an appliance with or without the cloud). Immutable value.
#pragma once

#include "Common/Models/ConnectionState.h"

struct DaemonConnectionStatus {
    bool interfaceEnabled = true;
    bool syncEnabled = true;
    ConnectionState connectionState = ConnectionState::connected;

    bool isInterfaceEnabled() const { return interfaceEnabled; }
    bool isSyncEnabled() const { return syncEnabled; }
    bool hasInternetConnection() const { return interfaceEnabled && syncEnabled; }
    // The cloud is reachable: directly or through an appliance.
    bool hasCloudConnection() const
    {
        return connectionState == ConnectionState::connected || connectionState == ConnectionState::vortiqConnected;
    }
    bool hasHybridConnection() const
    {
        return connectionState == ConnectionState::vortiqConnected || connectionState == ConnectionState::vortiqLimitedAccess;
    }
    bool hasLimitedConnection() const { return connectionState == ConnectionState::vortiqLimitedAccess; }
    bool hasAnyConnection() const { return connectionState != ConnectionState::disconnected; }
    // What the locking gateway and the upload wiring need: the Internet and the cloud.
    bool isCloudAvailable() const { return hasInternetConnection() && hasCloudConnection(); }

    bool operator==(const DaemonConnectionStatus&) const = default;
};

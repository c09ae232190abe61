// What the rest of the code depends on of the connection monitor: its questions and its observations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionObservationOptions.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionObservationToken.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionStatus.h"

// Thread-safe: all methods. Observer callbacks run on the main queue with the snapshot taken at the
// change; registering never calls the callback.
class OVConnectionMonitorProtocol {
public:
    using Callback = std::function<void(const ConnectionStatus& status)>;

    virtual ~OVConnectionMonitorProtocol() = default;

    virtual bool hasInternetConnection() const = 0;
    virtual bool isOnline() const = 0;
    virtual std::vector<std::string> offlineDrivesIds() const = 0;
    virtual bool isInterfaceEnabled() const = 0;
    virtual bool isSyncEnabled() const = 0;
    virtual bool isAnyConnectionUnstable() const = 0;
    virtual bool isConnectionUnstableForDriveId(const std::string& driveId) const = 0;
    virtual bool hasConnectionForDriveId(const std::string& driveId) const = 0;
    virtual bool hasAnyConnectionForDriveId(const std::string& driveId) const = 0;
    virtual bool hasLimitedConnectionForDriveId(const std::string& driveId) const = 0;

    // The observation lasts as long as the returned token.
    [[nodiscard]] virtual ConnectionObservationTokenPtr observe(Callback callback, ConnectionObservationOptions options) = 0;
    [[nodiscard]] virtual ConnectionObservationTokenPtr observeAll(Callback callback) = 0;
    [[nodiscard]] virtual ConnectionObservationTokenPtr observeSyncAvailability(Callback callback) = 0;
    [[nodiscard]] virtual ConnectionObservationTokenPtr observeConnectionQuality(Callback callback) = 0;
    [[nodiscard]] virtual ConnectionObservationTokenPtr observeInterfaceAvailability(Callback callback) = 0;
    [[nodiscard]] virtual ConnectionObservationTokenPtr observeDomainConnections(Callback callback) = 0;
    [[nodiscard]] virtual ConnectionObservationTokenPtr observeInternetConnection(Callback callback) = 0;
};

// An immutable snapshot of the connection monitor's knowledge: interface and sync availability, and each
// drive's connection state and quality, with the questions the rest of the code asks of it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/ConnectionState.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionQuality.h"

class ConnectionMonitor;

// Immutable value; only the monitor makes one. Thread-safe.
class ConnectionStatus {
public:
    bool interfaceEnabled() const { return m_interfaceEnabled; }
    bool syncEnabled() const { return m_syncEnabled; }
    const std::map<std::string, ConnectionState>& connectionStatePerDriveId() const { return m_connectionStatePerDriveId; }
    const std::map<std::string, ConnectionQuality>& connectionQualityPerDriveId() const { return m_connectionQualityPerDriveId; }

    bool isInterfaceEnabled() const { return m_interfaceEnabled; }
    bool isSyncEnabled() const { return m_syncEnabled; }
    // Interface up and sync on.
    bool hasInternetConnection() const;
    // hasInternetConnection, and no drive recorded or at least one recorded drive not offline.
    bool isOnline() const;
    // Drives recorded offline or with limited access, in no defined order.
    std::vector<std::string> offlineDrivesIds() const;
    // Some drive recorded unstable whose state is not offline.
    bool isAnyConnectionUnstable() const;
    // False for an offline drive; else whether its recorded quality is unstable.
    bool isConnectionUnstableForDriveId(const std::string& driveId) const;
    // No state recorded, cloud or appliance-connected.
    bool hasConnectionForDriveId(const std::string& driveId) const;
    // Anything but offline (none recorded included).
    bool hasAnyConnectionForDriveId(const std::string& driveId) const;
    // Recorded as limited access.
    bool hasLimitedConnectionForDriveId(const std::string& driveId) const;

    bool operator==(const ConnectionStatus&) const = default;

private:
    friend class ConnectionMonitor;
    ConnectionStatus(bool interfaceEnabled, bool syncEnabled) : m_interfaceEnabled(interfaceEnabled), m_syncEnabled(syncEnabled) {}
    std::optional<ConnectionState> stateFor(const std::string& driveId) const;

    bool m_interfaceEnabled = true;
    bool m_syncEnabled = true;
    std::map<std::string, ConnectionState> m_connectionStatePerDriveId;
    std::map<std::string, ConnectionQuality> m_connectionQualityPerDriveId;
};

using OVConnectionStatus = ConnectionStatus;

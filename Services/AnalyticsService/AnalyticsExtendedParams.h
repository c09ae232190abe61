// The extended parameters of warehouse-bound events: the four process-wide keys ("os", "os_version",
// "client_version", "machine_name") and, when the event's drive is configured, "connected_host",
// "connected_host_type", "username" and "orvane_domain".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Components/SupportLogs/Token/OVDrivesProvider.h"

// Immutable after creation. Thread-safe: all methods (the drives provider is read on the caller's thread).
class AnalyticsExtendedParams {
public:
    using Params = std::map<std::string, std::string>;

    AnalyticsExtendedParams(Params payloadParams, std::shared_ptr<OVDrivesProvider> drivesProvider);

    // The process-wide parameters, plus the drive's four when the id names a configured drive (the first
    // one with that UUID); an empty id matches none.
    Params params(const std::string& driveId) const;
    const Params& payloadParams() const { return m_payloadParams; }

    // "connected_host" and "connected_host_type" of a drive.
    static std::pair<std::string, std::string> connectedHost(const Drive& drive);

private:
    // Set once in the constructor.
    const Params m_payloadParams;
    const std::shared_ptr<OVDrivesProvider> m_drivesProvider;
};

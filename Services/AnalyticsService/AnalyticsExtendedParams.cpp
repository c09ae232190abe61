/*
 * Adds a configured drive's details to a copy of the process-wide parameters, so the stored set
 * never changes between calls. params() looks the drive up and connectedHost() classifies its
 * host.
 */
#include "Services/AnalyticsService/AnalyticsExtendedParams.h"

#include "Platform/Network/URLParts.h"

namespace {

std::string hostPart(const std::string& text)
{
    auto host = URLParts::hostOf(text);
    return host.empty() ? "unspecified" : host;
}

}  // namespace

AnalyticsExtendedParams::AnalyticsExtendedParams(Params payloadParams, std::shared_ptr<OVDrivesProvider> drivesProvider)
    : m_payloadParams(std::move(payloadParams)), m_drivesProvider(std::move(drivesProvider))
{
}

// The order of the tests matters: type 0 with state 1 must be caught as "offline" before the
// general type 0 case makes it "cloud". A drive without a connected host counts as "cloud" under
// its domain.
std::pair<std::string, std::string> AnalyticsExtendedParams::connectedHost(const Drive& drive)
{
    if (!drive.connectedHost)
        return {hostPart(drive.domainURLString), "cloud"};
    const auto& host = *drive.connectedHost;
    if (host.type == 1)
        return {hostPart(host.url), "vortiq"};
    if (host.type == 0 && host.state == 1)
        return {"offline", "offline"};
    if (host.type == 0)
        return {hostPart(host.url), "cloud"};
    return {"unspecified", "unspecified"};
}

AnalyticsExtendedParams::Params AnalyticsExtendedParams::params(const std::string& driveId) const
{
    Params params = m_payloadParams;
    if (driveId.empty() || !m_drivesProvider)
        return params;
    for (const auto& drive : m_drivesProvider->configuredDrives()) {
        if (!drive || drive->driveUUID != driveId)
            continue;
        auto [host, type] = connectedHost(*drive);
        // Assignment replaces a process-wide parameter of the same name.
        params["connected_host"] = host;
        params["connected_host_type"] = type;
        params["username"] = drive->username;
        params["orvane_domain"] = drive->domainURLString;
        break;
    }
    return params;
}

#include "Services/CommandLineService/DKCommandLineHostsProvider.h"

#include <algorithm>

#include "Platform/Localization/LocalizedStrings.h"

DKCommandLineHostsProvider::DKCommandLineHostsProvider(std::shared_ptr<CommandLineHosts> hosts) : m_hosts(std::move(hosts)) {}

bool DKCommandLineHostsProvider::isOrderedBefore(const CommandLineHostEntry& a, const CommandLineHostEntry& b)
{
    if (a.latency.has_value() != b.latency.has_value())
        return a.latency.has_value();
    if (!a.latency)
        return a.status < b.status;
    if (a.status == 0 && b.status == 1)
        return true;
    if (a.status == 1 && b.status == 0)
        return false;
    return *a.latency < *b.latency;
}

CommandLineHostEntry DKCommandLineHostsProvider::cloudConnection(const Drive& drive)
{
    return {localizedString("Drives", "com.orvane.drives.label.cloudConnection", "Cloud Connection"),
            drive.domainURLString, 0, 0, std::nullopt};
}

std::vector<CommandLineHostEntry> DKCommandLineHostsProvider::hostsForDrive(const Drive& drive,
                                                                           const std::optional<std::string>& hostName) const
{
    std::vector<CommandLineHostEntry> hosts;
    if (auto discovered = m_hosts->discoveredServicesForDrive(drive.driveUUID)) {
        hosts = std::move(*discovered);
        std::stable_sort(hosts.begin(), hosts.end(), isOrderedBefore);
    } else {
        hosts.push_back(cloudConnection(drive));
    }
    if (hostName)
        std::erase_if(hosts, [&](const CommandLineHostEntry& host) { return host.name != *hostName; });
    return hosts;
}

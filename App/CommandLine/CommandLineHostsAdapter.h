// The command-line service's view of a drive's hosts: the hosts the drive's daemon discovered and the
// switch to another one, as the drives service keeps them. Without the hosts (the application is ending)
// no drive has a discovered list and a switch is refused at once.
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "Services/CommandLineService/CommandLineHosts.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"

// Thread-safe (the hosts are).
class CommandLineHostsAdapter final : public CommandLineHosts {
public:
    explicit CommandLineHostsAdapter(std::weak_ptr<DKDriveHosts> hosts) : m_hosts(std::move(hosts)) {}

    std::optional<std::vector<CommandLineHostEntry>> discoveredServicesForDrive(const std::string& driveUUID) override
    {
        auto hosts = m_hosts.lock();
        auto services = hosts ? hosts->discoveredServicesForDrive(driveUUID) : std::nullopt;
        if (!services)
            return std::nullopt;
        std::vector<CommandLineHostEntry> entries;
        entries.reserve(services->size());
        for (const auto& service : *services)
            entries.push_back(entryFor(service));
        return entries;
    }
    void connectToHost(const CommandLineHostEntry& host, const Drive& drive, Completion completion) override
    {
        auto hosts = m_hosts.lock();
        if (!hosts) {
            Logger::sharedLogger()->info("Host switching is not available", {{"drive", drive.driveName}, {"host", host.name}});
            if (completion)
                completion(false);
            return;
        }
        HostEntry entry{host.name, host.url, host.type, host.status, nullptr};
        if (host.latency)
            entry.latency = *host.latency;
        hosts->connectToHost(entry, drive, [completion = std::move(completion)](bool connected) {
            if (completion)
                completion(connected);
        });
    }

    // The latency shows only while the host is available and one was measured.
    static CommandLineHostEntry entryFor(const HostEntry& service)
    {
        CommandLineHostEntry entry{service.name, service.url, service.type, service.status, std::nullopt};
        bool available = service.status == HostEntry::availableOnline || service.status == HostEntry::availableOffline;
        if (available && service.latency.is_number())
            entry.latency = service.latency.get<double>();
        return entry;
    }

private:
    const std::weak_ptr<DKDriveHosts> m_hosts;
};

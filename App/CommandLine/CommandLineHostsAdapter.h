// The command-line service's view of a drive's hosts. This application does not discover on-premises
// appliances yet, so no drive has a discovered-hosts list (the handler then lists the cloud connection
// alone), and a switch to another host is refused at once: the caller's status notification says so.
#pragma once

#include "Common/Logger/Logger.h"
#include "Services/CommandLineService/CommandLineHosts.h"

// Stateless; thread-safe.
class CommandLineHostsAdapter final : public CommandLineHosts {
public:
    std::optional<std::vector<CommandLineHostEntry>> discoveredServicesForDrive(const std::string&) override
    {
        return std::nullopt;
    }
    void connectToHost(const CommandLineHostEntry& host, const Drive& drive, Completion completion) override
    {
        Logger::sharedLogger()->info("Host switching is not available", {{"drive", drive.driveName}, {"host", host.name}});
        if (completion)
            completion(false);
    }
};

// The hosts of one drive for the host handler: the hosts the drives service discovered for it, sorted
// (measured latencies first, fastest first, online before offline), or the cloud connection alone when
// nothing was ever discovered for the drive.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/CommandLineService/CommandLineHosts.h"

// Thread-safe: keeps no state; runs on its caller's queue.
class DKCommandLineHostsProvider {
public:
    // hosts must not be null.
    explicit DKCommandLineHostsProvider(std::shared_ptr<CommandLineHosts> hosts);

    // Every host of the drive in order, or only those whose name equals hostName exactly.
    std::vector<CommandLineHostEntry> hostsForDrive(const Drive& drive, const std::optional<std::string>& hostName) const;

    // The order of the hosts list: true when a comes before b.
    static bool isOrderedBefore(const CommandLineHostEntry& a, const CommandLineHostEntry& b);
    // The one host of a drive for which nothing was discovered: "Cloud Connection" at the drive's domain.
    static CommandLineHostEntry cloudConnection(const Drive& drive);

private:
    // Set once in the constructor.
    const std::shared_ptr<CommandLineHosts> m_hosts;
};

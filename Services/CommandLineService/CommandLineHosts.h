// What the host handler needs of the drives service: the hosts discovered for a drive (the cloud and the
// on-premises appliances it can reach) and the switch of a drive to another host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// Value type: one host of a drive.
struct CommandLineHostEntry {
    std::string name;
    std::string url;
    std::int64_t type = 0;
    std::int64_t status = 0;        // 0 available online ... 5 not supported
    std::optional<double> latency;  // only while the status is 0 or 1 and one was measured

    bool operator==(const CommandLineHostEntry&) const = default;
};

// Interface. Implementations are thread-safe.
class CommandLineHosts {
public:
    // Called at most once, with whether the drive now uses the host's URL; never when another request
    // for the same drive replaced this one.
    using Completion = std::function<void(bool connected)>;

    virtual ~CommandLineHosts() = default;

    // The hosts discovered for the drive, in no particular order; none when nothing was ever discovered.
    virtual std::optional<std::vector<CommandLineHostEntry>> discoveredServicesForDrive(const std::string& driveUUID) = 0;
    virtual void connectToHost(const CommandLineHostEntry& host, const Drive& drive, Completion completion) = 0;
};

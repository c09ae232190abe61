// What the connection-details page asks of the drives service about a drive's hosts: rediscover them,
// switch the drive to one, and the outcome of the last discovery.
#pragma once

#include <functional>

#include "Common/Models/Drive.h"
#include "Services/DrivesService/Hosts/HostEntry.h"
#include "Services/DrivesService/Hosts/HostsRefreshState.h"

// Thread-safe: all methods; they return at once.
class HostsSupervising {
public:
    virtual ~HostsSupervising() = default;
    // Asks the drive's daemon to switch to the host's URL; the completion runs once, later, on any thread,
    // with true when the switch to that URL succeeded.
    virtual void connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool switched)> completion) = 0;
    // Asks the drive's daemon to rediscover its hosts; the list arrives through the hosts provider.
    virtual void refreshHostsForDrive(const Drive& drive) = 0;
    // The outcome of the drive's last discovery (a success now when none was recorded).
    virtual HostsRefreshState refreshStateForDrive(const Drive& drive) = 0;
};

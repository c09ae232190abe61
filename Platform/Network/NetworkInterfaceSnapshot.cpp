// Readings of the interface table.
#include "Platform/Network/NetworkInterfaceSnapshot.h"

#include <linux/rtnetlink.h>
#include <net/if.h>

bool NetworkInterface::isUp() const
{
    return (flags & IFF_UP) != 0;
}

// IFF_UP only tells that the link was enabled. An Ethernet port without a cable is typically up
// but not running, so callers ask for both flags.
bool NetworkInterface::isRunning() const
{
    return (flags & IFF_RUNNING) != 0;
}

bool NetworkInterface::isLoopback() const
{
    return (flags & IFF_LOOPBACK) != 0;
}

// Goes through the map in ascending index order, so the lowest index wins if two entries share a
// name. The pointer refers into this snapshot and lasts no longer than its entry.
const NetworkInterface* NetworkInterfaceSnapshot::interfaceNamed(const std::string& name) const
{
    for (const auto& [index, interface] : interfaces)
        if (interface.name == name)
            return &interface;
    return nullptr;
}

bool NetworkInterfaceSnapshot::hasUsableInterface() const
{
    for (const auto& [index, interface] : interfaces) {
        if (interface.isLoopback() || !interface.isUp() || !interface.isRunning())
            continue;
        for (const auto& address : interface.addresses)
            if (address.scope == RT_SCOPE_UNIVERSE || address.scope == RT_SCOPE_SITE)
                return true;
    }
    return false;
}

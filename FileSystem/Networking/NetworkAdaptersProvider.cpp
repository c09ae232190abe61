/*
 * Walks the system's interface list and turns each running IPv4 or IPv6 entry into an adapter,
 * passing address and mask through their numeric text. An interface with several addresses has one
 * entry for each, so a name can appear more than once.
 */
#include "FileSystem/Networking/NetworkAdaptersProvider.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include "Common/Logger/Logger.h"

namespace {

// Gives an empty text on failure, which does not parse, so the caller skips the entry. The length
// covers just the two families the caller lets through.
std::string numericHost(const sockaddr* address)
{
    char buffer[1025] = {};
    socklen_t length = address->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    if (::getnameinfo(address, length, buffer, sizeof buffer, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return buffer;
}

}  // namespace

std::vector<NetworkAdapter> NetworkAdaptersProvider::fetchNetworkAdapters() const
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::vector<NetworkAdapter> adapters;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs leaves the address null for an interface without one, so this check must
        // precede reading the family.
        if (!(entry->ifa_flags & IFF_RUNNING) || !entry->ifa_addr)
            continue;
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        if (!entry->ifa_netmask)
            continue;
        std::string addressText = numericHost(entry->ifa_addr);
        std::string maskText = numericHost(entry->ifa_netmask);
        auto ip = IPAddressFactory::make(addressText);
        auto mask = IPAddressFactory::make(maskText);
        if (!ip || !mask) {
            if (m_logger)
                m_logger->debug("Could not parse interface address " + std::string(entry->ifa_name) + " " + addressText +
                                " " + maskText);
            continue;
        }
        adapters.push_back(NetworkAdapter{entry->ifa_name, std::move(*ip), std::move(*mask)});
    }
    ::freeifaddrs(list);
    return adapters;
}

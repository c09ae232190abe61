/*
 * Parses address texts into raw bytes and compares addresses under a mask.
 */
#include "FileSystem/Networking/NetworkAdapter.h"

#include <arpa/inet.h>

std::optional<IPAddress> IPAddressFactory::make(const std::string& text)
{
    in_addr ipv4{};
    if (::inet_pton(AF_INET, text.c_str(), &ipv4) == 1) {
        auto* bytes = reinterpret_cast<const unsigned char*>(&ipv4);
        return IPAddress{{bytes, bytes + sizeof ipv4}, text};
    }
    // inet_pton does not accept a zone. Without a '%' the whole text is kept.
    std::string address = text.substr(0, text.find('%'));
    in6_addr ipv6{};
    if (::inet_pton(AF_INET6, address.c_str(), &ipv6) == 1) {
        auto* bytes = reinterpret_cast<const unsigned char*>(&ipv6);
        return IPAddress{{bytes, bytes + sizeof ipv6}, text};
    }
    return std::nullopt;
}

bool NetworkAdapter::isOnSameSubnet(const IPAddress& address) const
{
    if (netmask.bytes.size() != ip.bytes.size() || address.bytes.size() != ip.bytes.size())
        return false;
    // With a mask byte of 254, bytes 20 and 21 both give 20 and match, while 22 stays 22 and does
    // not.
    for (std::size_t k = 0; k < ip.bytes.size(); ++k)
        if ((ip.bytes[k] & netmask.bytes[k]) != (address.bytes[k] & netmask.bytes[k]))
            return false;
    return true;
}

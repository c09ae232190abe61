// Walks rtnetlink messages byte by byte (copying headers out, so no message needs to be aligned).
#include "Platform/Network/RouteNetlinkParser.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
// Rounds up to the next multiple of four, the alignment of netlink messages and attributes: 5
// becomes 8, and 8 stays 8.
constexpr std::size_t align4(std::size_t length)
{
    return (length + 3) & ~std::size_t{3};
}

// Copies a fixed header out of the bytes, or returns false and leaves the target untouched when
// too few are left.
template <typename T>
bool copyOut(T& out, const unsigned char* data, std::size_t available)
{
    if (available < sizeof(T))
        return false;
    std::memcpy(&out, data, sizeof(T));
    return true;
}

// Calls visit(type, payload, payloadLength) for each attribute that lies wholly inside the region.
template <typename Visit>
void forEachAttribute(const unsigned char* data, std::size_t length, Visit&& visit)
{
    std::size_t offset = 0;
    while (offset + sizeof(rtattr) <= length) {
        rtattr attribute{};
        std::memcpy(&attribute, data + offset, sizeof(attribute));
        // A length below the header's own size would make the subtraction below wrap around, and a
        // length of zero would never advance the offset. Testing against length - offset cannot
        // underflow, because the loop condition has shown offset to be within the region.
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > length - offset)
            return;
        visit(attribute.rta_type, data + offset + sizeof(rtattr), attribute.rta_len - sizeof(rtattr));
        // The step is padded though the stated length is not: an attribute of length 9 at offset 0
        // is followed by one at offset 12. Padding after the last may carry the offset past the
        // end, which ends the loop.
        offset += align4(attribute.rta_len);
    }
}

bool applyLink(NetworkInterfaceSnapshot& snapshot, std::uint16_t type, const unsigned char* body, std::size_t length)
{
    ifinfomsg info{};
    if (!copyOut(info, body, length))
        return false;
    // Erasing the entry drops its addresses with it. A link the table does not hold counts as no
    // change.
    if (type == RTM_DELLINK)
        return snapshot.interfaces.erase(info.ifi_index) > 0;
    auto before = snapshot.interfaces.find(info.ifi_index);
    // Works on a copy of the known entry, because a link message brings no addresses: those
    // gathered earlier must survive, and so must the name if the message has none.
    NetworkInterface updated = before != snapshot.interfaces.end() ? before->second : NetworkInterface{};
    updated.index = info.ifi_index;
    updated.flags = info.ifi_flags;
    std::size_t header = align4(sizeof(ifinfomsg));
    if (length > header) {
        forEachAttribute(body + header, length - header, [&](unsigned short attribute, const unsigned char* value, std::size_t size) {
            if (attribute == IFLA_IFNAME) {
                std::string_view text(reinterpret_cast<const char*>(value), size);
                // The name arrives with its terminating zero, so five bytes "eth0\0" become
                // "eth0". Without a zero, find() gives npos and the whole value is taken.
                updated.name = std::string(text.substr(0, text.find('\0')));
            }
        });
    }
    // Link messages also come for properties this table does not keep, such as traffic counters.
    // Comparing the entries keeps those from counting as a change.
    if (before != snapshot.interfaces.end() && before->second == updated)
        return false;
    snapshot.interfaces[info.ifi_index] = std::move(updated);
    return true;
}

bool applyAddress(NetworkInterfaceSnapshot& snapshot, std::uint16_t type, const unsigned char* body, std::size_t length)
{
    ifaddrmsg info{};
    if (!copyOut(info, body, length))
        return false;
    if (info.ifa_family != AF_INET && info.ifa_family != AF_INET6)
        return false;
    std::optional<std::string> address;
    std::optional<std::string> local;
    std::size_t expected = info.ifa_family == AF_INET ? 4 : 16;
    std::size_t header = align4(sizeof(ifaddrmsg));
    if (length > header) {
        forEachAttribute(body + header, length - header, [&](unsigned short attribute, const unsigned char* value, std::size_t size) {
            // The size must fit the family exactly, 4 bytes for IPv4 and 16 for IPv6, since
            // inet_ntop() reads that many whatever the attribute's length.
            if ((attribute != IFA_ADDRESS && attribute != IFA_LOCAL) || size != expected)
                return;
            char text[INET6_ADDRSTRLEN] = {};
            if (!inet_ntop(info.ifa_family, value, text, sizeof(text)))
                return;
            (attribute == IFA_LOCAL ? local : address) = std::string(text);
        });
    }
    // On point-to-point links IFA_ADDRESS is the peer; IFA_LOCAL, when present, is our own address.
    auto own = local ? local : address;
    if (!own)
        return false;
    NetworkInterfaceAddress entry{info.ifa_family, *own, info.ifa_prefixlen, info.ifa_scope};
    // Family and text identify an address; prefix length and scope are only data. An announcement
    // with the same address and a new prefix therefore replaces the entry instead of adding a
    // second.
    auto sameAddress = [&](const NetworkInterfaceAddress& existing) {
        return existing.family == entry.family && existing.address == entry.address;
    };
    if (type == RTM_DELADDR) {
        // Uses find() rather than operator[], so that removing an address from an unknown
        // interface does not create an entry for it.
        auto found = snapshot.interfaces.find(static_cast<int>(info.ifa_index));
        if (found == snapshot.interfaces.end())
            return false;
        auto& addresses = found->second.addresses;
        auto removed = std::remove_if(addresses.begin(), addresses.end(), sameAddress);
        bool changed = removed != addresses.end();
        addresses.erase(removed, addresses.end());
        return changed;
    }
    // An address may arrive before its link. The entry made here has no name and no flags, so
    // isUp() is false until a link message fills it in.
    auto& interface = snapshot.interfaces[static_cast<int>(info.ifa_index)];
    interface.index = static_cast<int>(info.ifa_index);
    auto existing = std::find_if(interface.addresses.begin(), interface.addresses.end(), sameAddress);
    if (existing == interface.addresses.end()) {
        interface.addresses.push_back(entry);
        return true;
    }
    if (*existing == entry)
        return false;
    *existing = entry;
    return true;
}
}

// Changes are made in place as the messages are met, so those ahead of a malformed message stay
// applied.
RouteNetlinkParser::Result RouteNetlinkParser::apply(NetworkInterfaceSnapshot& snapshot, const void* buffer, std::size_t length)
{
    Result result;
    const auto* data = static_cast<const unsigned char*>(buffer);
    std::size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= length) {
        nlmsghdr header{};
        std::memcpy(&header, data + offset, sizeof(header));
        // Rejects a length smaller than the header, which would make bodyLength wrap around, and
        // one that runs past the buffer. This break leaves the loop; those inside the switch only
        // leave the switch, so messages after an NLMSG_DONE are still applied.
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > length - offset)
            break;
        const unsigned char* body = data + offset + sizeof(nlmsghdr);
        std::size_t bodyLength = header.nlmsg_len - sizeof(nlmsghdr);
        switch (header.nlmsg_type) {
        case NLMSG_DONE:
            result.dumpDone = true;
            break;
        case NLMSG_ERROR: {
            nlmsgerr error{};
            // The kernel sends the error number negated, so -1 is stored as 1 (EPERM). A zero is a
            // plain acknowledgement and leaves errorCode empty.
            if (copyOut(error, body, bodyLength) && error.error != 0)
                result.errorCode = -error.error;
            break;
        }
        case RTM_NEWLINK:
        case RTM_DELLINK:
            result.changed |= applyLink(snapshot, header.nlmsg_type, body, bodyLength);
            break;
        case RTM_NEWADDR:
        case RTM_DELADDR:
            result.changed |= applyAddress(snapshot, header.nlmsg_type, body, bodyLength);
            break;
        default:
            break;
        }
        // Messages start on four-byte boundaries: one of length 50 at offset 0 is followed by the
        // next at 52.
        offset += align4(header.nlmsg_len);
    }
    return result;
}

/*
 * Feeds hand-built rtnetlink bytes to the parser and checks the resulting interface table, then
 * runs the monitor on the kernel's own socket. The builder appends messages to one buffer;
 * applyTo() passes the whole buffer to the parser and empties it, so each step sees only what was
 * added since the last. The snapshot carries links, flags and addresses from step to step, which
 * makes the order of steps matter. The malformed-input test calls the parser directly on altered
 * copies of a valid message.
 */
#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Network/RouteNetlinkMonitor.h"
#include "Platform/Network/RouteNetlinkParser.h"

namespace {
// Builds rtnetlink messages the way the kernel lays them out (4-byte aligned headers and attributes).
class MessageBuilder {
public:
    // The body is an ifinfomsg followed by the name attribute. The name is sent with its
    // terminating zero, hence size() + 1. The struct is 16 bytes, already a multiple of 4, so the
    // attribute can follow it without padding.
    MessageBuilder& link(std::uint16_t type, int index, unsigned flags, const std::string& name)
    {
        ifinfomsg info{};
        info.ifi_family = AF_UNSPEC;
        info.ifi_index = index;
        info.ifi_flags = flags;
        std::vector<unsigned char> body(reinterpret_cast<unsigned char*>(&info), reinterpret_cast<unsigned char*>(&info) + sizeof(info));
        appendAttribute(body, IFLA_IFNAME, name.c_str(), name.size() + 1);
        return message(type, body);
    }

    // The scope decides whether the address makes an interface usable; the family follows from a
    // colon in the text.
    MessageBuilder& address(std::uint16_t type, int index, const std::string& text, unsigned scope, unsigned prefix = 24)
    {
        int family = text.find(':') != std::string::npos ? AF_INET6 : AF_INET;
        ifaddrmsg info{};
        info.ifa_family = static_cast<unsigned char>(family);
        info.ifa_prefixlen = static_cast<unsigned char>(prefix);
        info.ifa_scope = static_cast<unsigned char>(scope);
        info.ifa_index = static_cast<unsigned>(index);
        std::vector<unsigned char> body(reinterpret_cast<unsigned char*>(&info), reinterpret_cast<unsigned char*>(&info) + sizeof(info));
        unsigned char raw[16] = {};
        // A mistyped address in a test is reported here with its text and does not pass silently
        // as zeros.
        EXPECT_EQ(inet_pton(family, text.c_str(), raw), 1) << text;
        // IPv4 goes out as IFA_LOCAL because on point-to-point links IFA_ADDRESS holds the peer's
        // address; IPv6 normally carries only IFA_ADDRESS.
        appendAttribute(body, family == AF_INET ? IFA_LOCAL : IFA_ADDRESS, raw, family == AF_INET ? 4 : 16);
        return message(type, body);
    }

    MessageBuilder& done() { return message(NLMSG_DONE, std::vector<unsigned char>(4, 0)); }

    // Netlink carries errors as negative errno values, so EPERM is written as -EPERM. A code of 0
    // makes the message an acknowledgement.
    MessageBuilder& error(int code)
    {
        nlmsgerr error{};
        error.error = -code;
        std::vector<unsigned char> body(reinterpret_cast<unsigned char*>(&error), reinterpret_cast<unsigned char*>(&error) + sizeof(error));
        return message(NLMSG_ERROR, body);
    }

    // Unlike applyTo(), this leaves the buffer filled.
    std::vector<unsigned char>& bytes() { return m_bytes; }

    RouteNetlinkParser::Result applyTo(NetworkInterfaceSnapshot& snapshot)
    {
        auto result = RouteNetlinkParser::apply(snapshot, m_bytes.data(), m_bytes.size());
        // Without this the next step would apply the earlier messages again.
        m_bytes.clear();
        return result;
    }

private:
    // The stored length leaves out the padding, while the space taken includes it. For "eth0" with
    // its zero the value is 5 bytes: rta_len is 4 + 5 = 9, the body grows by 12, and the last 3
    // bytes stay zero.
    static void appendAttribute(std::vector<unsigned char>& body, unsigned short type, const void* value, std::size_t size)
    {
        rtattr attribute{};
        attribute.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        attribute.rta_type = type;
        auto start = body.size();
        body.resize(start + RTA_SPACE(size), 0);
        std::memcpy(body.data() + start, &attribute, sizeof(attribute));
        std::memcpy(body.data() + start + RTA_LENGTH(0), value, size);
    }

    // Appends header and body at the end of the buffer, so chained calls form one datagram with
    // several messages. A link named "eth0" gives a body of 16 + 12 = 28 bytes and an nlmsg_len of
    // 16 + 28 = 44.
    MessageBuilder& message(std::uint16_t type, const std::vector<unsigned char>& body)
    {
        nlmsghdr header{};
        header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(body.size()));
        header.nlmsg_type = type;
        auto start = m_bytes.size();
        m_bytes.resize(start + NLMSG_SPACE(body.size()), 0);
        std::memcpy(m_bytes.data() + start, &header, sizeof(header));
        std::memcpy(m_bytes.data() + start + NLMSG_HDRLEN, body.data(), body.size());
        return *this;
    }

    std::vector<unsigned char> m_bytes;
};

constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;
}

TEST(RouteNetlinkParser, UsableOnlyWithARunningNonLoopbackInterfaceWithAGlobalOrSiteAddress)
{
    NetworkInterfaceSnapshot snapshot;
    MessageBuilder messages;
    // Adding loopback changes the table but makes nothing usable: the link is loopback and its
    // address has host scope.
    EXPECT_TRUE(messages.link(RTM_NEWLINK, 1, kUpRunning | IFF_LOOPBACK, "lo").address(RTM_NEWADDR, 1, "127.0.0.1", RT_SCOPE_HOST, 8).applyTo(snapshot).changed);
    EXPECT_FALSE(snapshot.hasUsableInterface());

    messages.link(RTM_NEWLINK, 2, kUpRunning, "eth0").address(RTM_NEWADDR, 2, "fe80::1", RT_SCOPE_LINK, 64).applyTo(snapshot);
    EXPECT_FALSE(snapshot.hasUsableInterface()) << "a link-local address reaches no network";

    messages.address(RTM_NEWADDR, 2, "192.0.2.5", RT_SCOPE_UNIVERSE).applyTo(snapshot);
    EXPECT_TRUE(snapshot.hasUsableInterface());
    ASSERT_NE(snapshot.interfaceNamed("eth0"), nullptr);
    // The link-local address is still there beside the global one; a new address is added and does
    // not replace the others.
    EXPECT_EQ(snapshot.interfaceNamed("eth0")->addresses.size(), 2u);

    // The cable goes: flags lose IFF_RUNNING, the address stays.
    messages.link(RTM_NEWLINK, 2, IFF_UP, "eth0").applyTo(snapshot);
    EXPECT_FALSE(snapshot.hasUsableInterface());
    EXPECT_EQ(snapshot.interfaceNamed("eth0")->addresses.size(), 2u);
    // Restoring the flags is enough, with no new address message. That works only because a
    // repeated RTM_NEWLINK updates the known entry and keeps its addresses.
    messages.link(RTM_NEWLINK, 2, kUpRunning, "eth0").applyTo(snapshot);
    EXPECT_TRUE(snapshot.hasUsableInterface());

    // Leaves only the link-local address, which does not count.
    messages.address(RTM_DELADDR, 2, "192.0.2.5", RT_SCOPE_UNIVERSE).applyTo(snapshot);
    EXPECT_FALSE(snapshot.hasUsableInterface());

    messages.address(RTM_NEWADDR, 2, "2001:db8::7", RT_SCOPE_UNIVERSE, 64).applyTo(snapshot);
    EXPECT_TRUE(snapshot.hasUsableInterface());
    // Removing the link takes its addresses with it; loopback, under index 1, is untouched.
    messages.link(RTM_DELLINK, 2, 0, "eth0").applyTo(snapshot);
    EXPECT_FALSE(snapshot.hasUsableInterface());
    EXPECT_EQ(snapshot.interfaceNamed("eth0"), nullptr);
    EXPECT_NE(snapshot.interfaceNamed("lo"), nullptr);
}

TEST(RouteNetlinkParser, RepeatedAnnouncementsChangeNothingAndDumpEndsAndErrorsAreSeen)
{
    NetworkInterfaceSnapshot snapshot;
    MessageBuilder messages;
    EXPECT_TRUE(messages.link(RTM_NEWLINK, 3, kUpRunning, "wlan0").address(RTM_NEWADDR, 3, "10.0.0.2", RT_SCOPE_UNIVERSE).applyTo(snapshot).changed);
    // Same flags, name and address as before, so the result must report no change although both
    // messages are valid.
    auto again = messages.link(RTM_NEWLINK, 3, kUpRunning, "wlan0").address(RTM_NEWADDR, 3, "10.0.0.2", RT_SCOPE_UNIVERSE).applyTo(snapshot);
    EXPECT_FALSE(again.changed);
    // Index 9 was never announced, so there is nothing to delete.
    EXPECT_FALSE(messages.address(RTM_DELADDR, 9, "10.0.0.9", RT_SCOPE_UNIVERSE).applyTo(snapshot).changed);

    auto end = messages.done().applyTo(snapshot);
    EXPECT_TRUE(end.dumpDone);
    EXPECT_FALSE(end.errorCode);
    // The message holds -EPERM; the parser hands back the positive errno.
    EXPECT_EQ(messages.error(EPERM).applyTo(snapshot).errorCode, EPERM);
    EXPECT_FALSE(messages.error(0).applyTo(snapshot).errorCode) << "an acknowledgement is no error";
}

TEST(RouteNetlinkParser, MalformedInputIsIgnoredWithoutReadingPastTheBuffer)
{
    NetworkInterfaceSnapshot snapshot;
    MessageBuilder messages;
    messages.link(RTM_NEWLINK, 4, kUpRunning, "eth1");
    // A copy of the 44 bytes: 16 of message header, 16 of ifinfomsg and 12 of name attribute. No
    // padding follows the message, so every shorter length really cuts it.
    auto whole = messages.bytes();

    // Every truncation of a valid message: nothing is applied, nothing read beyond the end (ASan).
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // Each cut gets its own allocation of exactly that length. Passing a smaller size with the
        // full buffer would hide a read past the end.
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        NetworkInterfaceSnapshot partial;
        EXPECT_FALSE(RouteNetlinkParser::apply(partial, cut.data(), cut.size()).changed) << length;
    }

    // An attribute whose length runs past its message is dropped; the link itself is still taken.
    auto broken = whole;
    // Offset 16 + 16 = 32, where the name attribute begins. Its length is the first field, so
    // overwriting two bytes changes nothing else.
    std::size_t attributeOffset = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifinfomsg));
    unsigned short hugeLength = 0x7fff;
    std::memcpy(broken.data() + attributeOffset, &hugeLength, sizeof(hugeLength));
    EXPECT_TRUE(RouteNetlinkParser::apply(snapshot, broken.data(), broken.size()).changed);
    ASSERT_EQ(snapshot.interfaces.count(4), 1u);
    // The entry exists but is unnamed, because the name was in the dropped attribute.
    EXPECT_EQ(snapshot.interfaces.at(4).name, "");

    // A message length beyond the buffer ends the walk.
    auto lying = whole;
    // The length is the first field of the header: it now claims 144 bytes where 44 exist.
    std::uint32_t tooLong = static_cast<std::uint32_t>(whole.size() + 100);
    std::memcpy(lying.data(), &tooLong, sizeof(tooLong));
    NetworkInterfaceSnapshot untouched;
    EXPECT_FALSE(RouteNetlinkParser::apply(untouched, lying.data(), lying.size()).changed);
    EXPECT_TRUE(untouched.interfaces.empty());
}

TEST(RouteNetlinkMonitor, ReportsTheCurrentTableWithLoopbackAtStartAndStopsCleanly)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.network-interfaces");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<NetworkInterfaceSnapshot> reports;
    bool onQueue = true;
    RouteNetlinkMonitor monitor;
    auto started = monitor.start(queue, [&](const NetworkInterfaceSnapshot& snapshot) {
        std::lock_guard lock(mutex);
        // Once one report runs off the queue, the flag stays false, so a single check covers every
        // report so far.
        onQueue = onQueue && queue->isCurrent();
        reports.push_back(snapshot);
        changed.notify_all();
    });
    ASSERT_TRUE(started) << started.error().description();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return !reports.empty(); }));
        EXPECT_TRUE(onQueue);
        // The lock stays held while this pointer is used: another report could grow the vector and
        // move its elements.
        const auto* loopback = reports.front().interfaceNamed("lo");
        ASSERT_NE(loopback, nullptr);
        EXPECT_TRUE(loopback->isLoopback());
        EXPECT_TRUE(loopback->isUp());
        bool hasLocalhost = false;
        for (const auto& address : loopback->addresses)
            hasLocalhost = hasLocalhost || (address.family == AF_INET && address.address == "127.0.0.1");
        EXPECT_TRUE(hasLocalhost);
    }
    EXPECT_FALSE(monitor.start(queue, [](const NetworkInterfaceSnapshot&) {})) << "a monitor starts once";
    monitor.stop();
    // A second stop must be harmless.
    monitor.stop();
}

// rtnetlink socket, the two dumps and the reader thread. The socket is subscribed before the dumps are
// asked, so no change between the dump and the first announcement is missed.
#include "Platform/Network/RouteNetlinkMonitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Platform/Network/RouteNetlinkParser.h"

namespace {
constexpr const char* kErrorDomain = "com.orvane.network.rtnetlink";
constexpr auto kDumpTimeout = std::chrono::seconds(5);  // the kernel answers a dump at once; bound a stuck one
constexpr std::size_t kReceiveBufferSize = 64 * 1024;   // larger than any one datagram of a dump

Error systemError(const std::string& what, int code)
{
    return Error::make(kErrorDomain, code, what + ": " + std::strerror(code));
}

// Sends one dump request and does not wait; readDump() collects the answer from the same socket.
Status requestDump(int socket, std::uint16_t type, std::uint32_t sequence)
{
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    // AF_UNSPEC asks for every address family; the parser later keeps only IPv4 and IPv6
    // addresses.
    request.body.rtgen_family = AF_UNSPEC;
    // The zeroed nl_pid addresses the message to the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) < 0)
        return makeUnexpected(systemError("rtnetlink dump request", errno));
    return {};
}

// Reads until the dump's NLMSG_DONE, applying every message (announcements that arrive meanwhile too).
Status readDump(int socket, NetworkInterfaceSnapshot& snapshot, std::vector<unsigned char>& buffer)
{
    // The deadline covers the whole dump, not each wait, so a steady flow of unrelated
    // announcements cannot extend it. The steady clock keeps it unaffected by changes to the
    // system time.
    auto deadline = std::chrono::steady_clock::now() + kDumpTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{socket, POLLIN, 0};
        // The time left is measured again after the loop's test and may have reached zero or
        // below. A negative time-out would make poll() wait without end, so at least 1 ms is
        // passed.
        int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(1, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return makeUnexpected(systemError("rtnetlink poll", errno));
        if (ready == 0)
            break;
        ssize_t received = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return makeUnexpected(systemError("rtnetlink receive", errno));
        }
        auto result = RouteNetlinkParser::apply(snapshot, buffer.data(), static_cast<std::size_t>(received));
        // The error is looked at before the end mark, so a datagram that carries both counts as a
        // failed dump.
        if (result.errorCode)
            return makeUnexpected(systemError("rtnetlink dump", *result.errorCode));
        if (result.dumpDone)
            return {};
    }
    return makeUnexpected(Error::make(kErrorDomain, ETIMEDOUT, "rtnetlink dump: no answer"));
}

Status dumpAll(int socket, NetworkInterfaceSnapshot& snapshot, std::vector<unsigned char>& buffer)
{
    // Starting from an empty table matters because a dump only adds or updates entries; an
    // interface that has since gone would otherwise stay.
    snapshot.interfaces.clear();
    TRY(requestDump(socket, RTM_GETLINK, 1));
    TRY(readDump(socket, snapshot, buffer));
    // The first dump is read to its end before the second is asked, so a seen NLMSG_DONE belongs
    // to the only request outstanding. With links first, the addresses land on entries that
    // already have a name and flags.
    TRY(requestDump(socket, RTM_GETADDR, 2));
    TRY(readDump(socket, snapshot, buffer));
    return {};
}
}

// What the reports need: the queue, the handler and the flag that stop() clears.
struct RouteNetlinkMonitor::Delivery {
    DispatchQueuePtr queue;
    Handler handler;
    std::atomic<bool> active{true};

    // The task carries its own copy of the table, so the handler never shares data with the reader
    // thread. It also holds the delivery itself, which keeps the handler alive until the task has
    // run.
    void report(NetworkInterfaceSnapshot snapshot, const std::shared_ptr<Delivery>& self)
    {
        queue->async([self, snapshot = std::move(snapshot)] {
            // The flag is tested when the task runs, not when it is queued, so reports still
            // waiting at stop() are dropped. A handler already past this test runs to its end.
            if (self->active.load())
                self->handler(snapshot);
        });
    }
};

RouteNetlinkMonitor::~RouteNetlinkMonitor()
{
    stop();
}

Status RouteNetlinkMonitor::start(DispatchQueuePtr queue, Handler handler)
{
    {
        MutexLock lock(m_mutex);
        if (m_started)
            return makeUnexpected(Error::make(kErrorDomain, EALREADY, "rtnetlink monitor already started"));
        m_started = true;  // a second start fails even while this one is still reading the table
    }
    int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket < 0)
        return makeUnexpected(systemError("rtnetlink socket", errno));
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) < 0) {
        // The error number is saved first because close() may overwrite errno.
        int code = errno;
        ::close(socket);
        return makeUnexpected(systemError("rtnetlink bind", code));
    }
    std::vector<unsigned char> buffer(kReceiveBufferSize);
    NetworkInterfaceSnapshot snapshot;
    // The dump runs without m_mutex held, so stop() can come in meanwhile instead of waiting for
    // the kernel's answers.
    if (auto dumped = dumpAll(socket, snapshot, buffer); !dumped) {
        ::close(socket);
        return makeUnexpected(dumped.error());
    }
    int wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeup < 0) {
        int code = errno;
        ::close(socket);
        return makeUnexpected(systemError("rtnetlink eventfd", code));
    }
    auto delivery = std::make_shared<Delivery>();
    delivery->queue = std::move(queue);
    delivery->handler = std::move(handler);
    // The first report is queued before the reader thread exists, so it precedes every change the
    // thread reports. It takes a copy; the table itself is moved into the thread on the next line.
    delivery->report(snapshot, delivery);
    std::thread reader(&RouteNetlinkMonitor::readLoop, socket, wakeup, std::move(snapshot), delivery);
    {
        // Everything is handed over under one lock. Either stop() comes later and finds all of it,
        // or it came earlier, found nothing to release, and the cleanup below falls to this call.
        MutexLock lock(m_mutex);
        if (!m_stopped) {
            m_socket = socket;
            m_wakeup = wakeup;
            m_delivery = std::move(delivery);
            m_reader = std::move(reader);
            return {};
        }
    }
    // stop() ran while the table was being read: end what was just started.
    delivery->active.store(false);
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeup, &one, sizeof(one));
    reader.join();
    ::close(socket);
    ::close(wakeup);
    return {};
}

void RouteNetlinkMonitor::stop()
{
    // Thread and descriptors are moved out under the lock and ended outside it, so the join does
    // not block other callers on m_mutex. The exchanged -1 and the empty thread leave a second
    // stop() nothing to do.
    std::thread reader;
    int socket = -1;
    int wakeup = -1;
    {
        MutexLock lock(m_mutex);
        m_stopped = true;
        if (m_delivery)
            m_delivery->active.store(false);
        m_delivery.reset();
        reader = std::move(m_reader);
        socket = std::exchange(m_socket, -1);
        wakeup = std::exchange(m_wakeup, -1);
    }
    // The reader waits in poll() without a time-out, so clearing the active flag alone would not
    // end it; the write makes the eventfd readable.
    if (wakeup >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeup, &one, sizeof(one));
    }
    if (reader.joinable())
        reader.join();
    // The descriptors are closed only after the join. Closed earlier, their numbers could be
    // reused while the thread still polls them.
    if (socket >= 0)
        ::close(socket);
    if (wakeup >= 0)
        ::close(wakeup);
}

void RouteNetlinkMonitor::readLoop(int socket, int wakeup, NetworkInterfaceSnapshot snapshot, std::shared_ptr<Delivery> delivery)
{
    std::vector<unsigned char> buffer(kReceiveBufferSize);
    while (delivery->active.load()) {
        pollfd entries[2] = {{socket, POLLIN, 0}, {wakeup, POLLIN, 0}};
        int ready = ::poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake-up is looked at before the socket, so announcements still waiting do not delay
        // the end.
        if (entries[1].revents != 0)
            return;
        // The socket itself is a blocking one. MSG_DONTWAIT keeps the thread from hanging here,
        // out of reach of the wake-up, when poll() returned without a message to read.
        ssize_t received = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            if (errno != ENOBUFS)
                return;
            // Announcements were dropped: the table may be stale, read it again.
            NetworkInterfaceSnapshot fresh;
            if (!dumpAll(socket, fresh, buffer))
                return;
            // A table read again may equal the old one, and then nothing is reported. The new one
            // is built apart, so the comparison still has the old table.
            if (fresh != snapshot) {
                snapshot = std::move(fresh);
                delivery->report(snapshot, delivery);
            }
            continue;
        }
        // One datagram can hold several messages; however many of them change the table, it leads
        // to one report.
        if (RouteNetlinkParser::apply(snapshot, buffer.data(), static_cast<std::size_t>(received)).changed)
            delivery->report(snapshot, delivery);
    }
}

// The system's interface table from rtnetlink: a NETLINK_ROUTE socket subscribed to the link and the
// IPv4/IPv6 address groups. The table is dumped at start and kept current from the announcements; each
// change is reported on the caller's dispatch queue. After an overrun (the kernel dropped announcements)
// the table is dumped again.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/Network/NetworkInterfaceEventSource.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: start() and stop() may be called from any thread (not from the handler). The reader
// thread owns the table once started; reports run on the queue given to start(). m_mutex guards the
// descriptors, the thread and the delivery, and is never held while calling out.
class RouteNetlinkMonitor final : public NetworkInterfaceEventSource {
public:
    RouteNetlinkMonitor() = default;
    ~RouteNetlinkMonitor() override;
    RouteNetlinkMonitor(const RouteNetlinkMonitor&) = delete;
    RouteNetlinkMonitor& operator=(const RouteNetlinkMonitor&) = delete;

    // Opens the socket, subscribes, dumps links then addresses (bounded by a receive time-out) and
    // queues the first report before it returns; then a reader thread follows the announcements.
    Status start(DispatchQueuePtr queue, Handler handler) override;
    void stop() override;

private:
    struct Delivery;
    // The reader thread: owns the table; ends when the wake-up descriptor is signalled.
    static void readLoop(int socket, int wakeup, NetworkInterfaceSnapshot snapshot, std::shared_ptr<Delivery> delivery);

    Mutex m_mutex;
    bool m_started GUARDED_BY(m_mutex) = false;
    bool m_stopped GUARDED_BY(m_mutex) = false;
    int m_socket GUARDED_BY(m_mutex) = -1;
    int m_wakeup GUARDED_BY(m_mutex) = -1;  // eventfd that ends the reader thread
    std::thread m_reader GUARDED_BY(m_mutex);
    std::shared_ptr<Delivery> m_delivery GUARDED_BY(m_mutex);
};

// The reachability of the internet connection as the interface table shows it: reachable while an
// interface other than loopback is up and running with an address of global or site scope
// (NetworkInterfaceSnapshot::hasUsableInterface). The table that rtnetlink reports carries links and
// addresses, not routes: an address beyond link scope is what a configured network (DHCP, static or a
// tunnel) gives, while a cable pulled or a Wi-Fi lost takes the link down or the address away. Whether the
// service itself answers is the requests' business, not this watch's.
#pragma once

#include <atomic>
#include <memory>

#include "FileSystem/Networking/NetworkReachability.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Network/NetworkInterfaceEventSource.h"

// Thread-safe: all methods. Reports run on the serial queue "com.orvane.orvanedrivefs.reachability", one
// at a time; m_mutex guards the blocks and is not held while they run.
class InterfaceNetworkReachability final : public NetworkReachability {
public:
    static constexpr const char* kQueueLabel = "com.orvane.orvanedrivefs.reachability";

    // `source`: the interface table (a RouteNetlinkMonitor in the daemon). Reachable is assumed until the
    // first table arrives.
    explicit InterfaceNetworkReachability(std::shared_ptr<NetworkInterfaceEventSource> source);
    ~InterfaceNetworkReachability() override;

    bool isReachable() const override { return m_reachable->load(); }
    void setReachableBlock(Callback block) override;
    void setUnreachableBlock(Callback block) override;
    // Starts the source and waits until its first table has been judged (and reported).
    Status startNotifier() override;
    void stopNotifier() override;

private:
    struct Blocks {
        Mutex mutex;
        Callback reachable GUARDED_BY(mutex);
        Callback unreachable GUARDED_BY(mutex);
    };

    // Set once in the constructor.
    const std::shared_ptr<NetworkInterfaceEventSource> m_source;
    const DispatchQueuePtr m_queue;
    const std::shared_ptr<std::atomic<bool>> m_reachable;
    const std::shared_ptr<Blocks> m_blocks;
};

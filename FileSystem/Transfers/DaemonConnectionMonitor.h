// The file-system daemon's own view of its connectivity, distinct from the cloud client's monitor:
// interface availability (from the platform's rtnetlink layer), sync availability and the routing
// state. Components observe chosen kinds of change; every update is delivered, even when unchanged.
//
// Wiring: the daemon creates one monitor at start, calls startInterfaceMonitoring() with a
// RouteNetlinkMonitor, and has the locking gateway observe all changes:
//   token = monitor.observeAll([weak](const DaemonConnectionStatus& s) {
//       if (auto g = weak.lock()) g->setConnectionAvailable(s.isCloudAvailable()); });
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionObservationToken.h"
#include "FileSystem/Transfers/DaemonConnectionStatus.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Network/NetworkInterfaceEventSource.h"

// Thread-safe: all methods. State is guarded by the serial queue "com.orvane.connection-monitor";
// callbacks run on the callback queue (the main queue in the daemon), never on that queue, so a callback
// may query the monitor or register and end observations. Queries must not be made on that queue.
class DaemonConnectionMonitor : public std::enable_shared_from_this<DaemonConnectionMonitor> {
public:
    enum ObservationOptions : int {
        cloudConnection = 1,
        syncAvailability = 2,
        interfaceAvailability = 4,
        internetConnection = 6,
        all = 7,
    };
    using Callback = std::function<void(const DaemonConnectionStatus& status)>;
    using Token = std::shared_ptr<ConnectionObservationToken>;

    // callbackQueue: where observers are called; null: the main queue.
    static std::shared_ptr<DaemonConnectionMonitor> create(DispatchQueuePtr callbackQueue = nullptr);
    ~DaemonConnectionMonitor();

    // Updates.
    void setConnectionState(ConnectionState state);
    void setInterfaceAvailability(bool available);
    void setSyncAvailability(bool available);
    // Follows the interface table: available while some non-loopback interface is up with a routable
    // address. The monitor keeps the source until it is destroyed.
    Status startInterfaceMonitoring(std::unique_ptr<NetworkInterfaceEventSource> source);

    // Queries.
    DaemonConnectionStatus connectionStatus() const;

    // Observation: releasing the token (or unregister()) ends it.
    [[nodiscard]] Token observe(int options, Callback callback);
    [[nodiscard]] Token observeAll(Callback callback) { return observe(all, std::move(callback)); }
    [[nodiscard]] Token observeCloudConnection(Callback callback) { return observe(cloudConnection, std::move(callback)); }
    [[nodiscard]] Token observeInternetConnection(Callback callback)
    {
        return observe(internetConnection, std::move(callback));
    }

private:
    explicit DaemonConnectionMonitor(DispatchQueuePtr callbackQueue);
    void update(int bit, const std::function<void(DaemonConnectionStatus&)>& change);

    // Set once in the constructor.
    const DispatchQueuePtr m_syncQueue;
    const DispatchQueuePtr m_callbackQueue;

    // Accessed on m_syncQueue only.
    DaemonConnectionStatus m_status;
    std::map<std::string, std::pair<Callback, int>> m_observers;
    std::uint64_t m_nextObservation = 0;
    std::unique_ptr<NetworkInterfaceEventSource> m_interfaceSource;
};

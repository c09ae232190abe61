// The networking of a daemon that sends every request to the cloud: its dispatcher has the cloud backend
// only, and there are no appliances to find or switch to. What the daemon asks of appliance routing is
// answered as such a setup would: the discovery keeps its switch and finds nothing (a refresh succeeds),
// a host to connect to or a refresh of the backends changes nothing (logged), and the same-subnet rule is
// kept. Every such request is recorded for whoever wants to know what was asked. The backend-changed and
// switching-status blocks can be called for the cloud backend (reportBackendChanged,
// reportBackendSwitchingStatus), as routing does when the chosen backend or its state changes.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "FileSystem/Networking/OVHybridNetworkingBridge.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods; m_mutex guards the recorded requests and the blocks, and is never held while
// calling out. Discovery completions and the blocks run on the global queue.
class CloudOnlyNetworkingBridge final : public OVHybridNetworkingBridge {
public:
    // `dispatcher`: every request; `cloudBackend`: the backend it sends them to (both not null).
    CloudOnlyNetworkingBridge(std::shared_ptr<BackendDispatcher> dispatcher, Backend cloudBackend,
                              std::shared_ptr<Logger> logger = nullptr);
    ~CloudOnlyNetworkingBridge() override;

    std::shared_ptr<BackendDispatcher> backendsDispatcher() const override { return m_dispatcher; }
    BackendsDiscovery& backendsDiscovery() override;
    const std::shared_ptr<ConnectivityConfiguration>& connectivityConfiguration() const override
    {
        return m_connectivityConfiguration;
    }
    void connectToHost(const std::string& host) override;
    void refreshBackends() override;
    bool requiresSameSubnet() const override;
    void setRequiresSameSubnet(bool required) override;
    void setBackendChanged(BackendChanged block) override;
    void setBackendSwitchingStatus(BackendSwitchingStatus block) override;
    void setupDiscoveryWithDiscoveryInterval(std::chrono::duration<double> interval, const std::string& driveId,
                                             std::shared_ptr<Logger> logger) override;
    // Adds the gateway's lock-token middleware to the dispatcher.
    void setLockingGateway(std::shared_ptr<OVLockingGateway> gateway) override;

    // Calls the blocks with the cloud backend (and the connectivity settings), on the global queue.
    void reportBackendChanged(bool isOnline);
    void reportBackendSwitchingStatus(bool status);

    const Backend& cloudBackend() const { return m_cloudBackend; }

    // What was asked so far.
    struct Requests {
        std::vector<std::string> connectedHosts;  // connectToHost, in order
        int backendRefreshes = 0;                 // refreshBackends
        int discoveryRefreshes = 0;               // backendsDiscovery().refresh
        std::vector<bool> discoveryEnabled;       // backendsDiscovery().setEnabled, in order
        std::vector<bool> sameSubnetRequired;     // setRequiresSameSubnet, in order
        std::optional<std::chrono::duration<double>> discoveryInterval;  // setupDiscovery...
        std::string discoveryDriveId;
    };
    Requests requests() const;

private:
    class Discovery;

    // Set once in the constructor.
    const std::shared_ptr<BackendDispatcher> m_dispatcher;
    const Backend m_cloudBackend;
    const std::shared_ptr<Logger> m_logger;
    const std::shared_ptr<ConnectivityConfiguration> m_connectivityConfiguration;
    const std::unique_ptr<Discovery> m_discovery;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    Requests m_requests GUARDED_BY(m_mutex);
    bool m_discoveryEnabled GUARDED_BY(m_mutex) = false;
    bool m_requiresSameSubnet GUARDED_BY(m_mutex) = false;
    BackendChanged m_backendChanged GUARDED_BY(m_mutex);
    BackendSwitchingStatus m_backendSwitchingStatus GUARDED_BY(m_mutex);
};

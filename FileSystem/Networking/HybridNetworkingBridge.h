// The daemon's hybrid networking: one dispatcher whose supervisor chooses between the cloud and the
// drive's appliances, the discovery that finds and checks them (and keeps the device store in step), the
// periodic checks of the discovered backends, the switching domain that turns checks and picks into
// switches and the drive's connection state, and the reports of each change of backend and of each
// discovered list. The daemon's one ConnectivityConfiguration lives here, so the cloud's time-out reaches
// every check.
#pragma once

#include <memory>

#include "FileSystem/Networking/BackendStatusObserver.h"
#include "FileSystem/Networking/DispatcherStrategiesSupervisor.h"
#include "FileSystem/Networking/MainDispatcherStrategy.h"
#include "Common/Models/ConnectionState.h"
#include "FileSystem/Networking/OVHybridNetworkingBridge.h"
#include "FileSystem/Networking/ServiceDiscoveryEventSender.h"
#include "FileSystem/Networking/NetworkingGateway.h"
#include "FileSystem/Networking/VortiqServiceDiscovery.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods; m_mutex guards the blocks and the last connection state and is never held
// while calling out. The blocks and the services report run on the global queue; the domain's events
// reach the bridge on the domain's publishing queue.
class HybridNetworkingBridge final : public OVHybridNetworkingBridge,
                                     public std::enable_shared_from_this<HybridNetworkingBridge> {
public:
    using ServicesReport = std::function<void(const std::vector<DiscoveredService>& services)>;

    struct Collaborators {
        Backend cloudBackend;                                        // not null
        ConfigureDevices::Factory applianceFactory;                  // not null
        HeaderMap headers;                                           // what appliance backends carry
        std::shared_ptr<VortiqDeviceRepository> devicesRepository;   // not null
        std::shared_ptr<NetworkAdaptersProviderProtocol> adapters;   // none: the machine's
        std::chrono::duration<double> discoveryInterval{900};
        std::shared_ptr<Logger> dispatcherLogger;                    // may be null
        std::shared_ptr<Logger> discoveryLogger;                     // may be null
        VortiqServiceDiscovery::InternetCheck hasInternetConnection; // none: always
        ServicesReport reportServices;                               // none: not reported
        // Told each change of the drive's connection state that the switching derives (the connection
        // monitor's setter), on the domain's publishing queue; none: not told.
        std::function<void(ConnectionState state)> connectionState;
        // Where the discovery analytics come from and go (empty: none sent).
        ServiceDiscoveryEventSender::Collaborators discoveryAnalytics;
    };

    static std::shared_ptr<HybridNetworkingBridge> create(Collaborators collaborators);
    ~HybridNetworkingBridge() override;

    std::shared_ptr<BackendDispatcher> backendsDispatcher() const override { return m_dispatcher; }
    BackendsDiscovery& backendsDiscovery() override { return *m_discovery; }
    const std::shared_ptr<ConnectivityConfiguration>& connectivityConfiguration() const override
    {
        return m_connectivityConfiguration;
    }
    // A host as the application names it: a base URL, or its host[:port]. Requests go there while it
    // stays available (an appliance that fails gives way to the cloud at the next discovery).
    void connectToHost(const std::string& host) override;
    void refreshBackends() override;
    bool requiresSameSubnet() const override;
    void setRequiresSameSubnet(bool required) override;
    void setBackendChanged(BackendChanged block) override;
    void setBackendSwitchingStatus(BackendSwitchingStatus block) override;
    // The interval is the one given at creation; the drive names the discovery analytics.
    void setupDiscoveryWithDiscoveryInterval(std::chrono::duration<double> interval, const std::string& driveId,
                                             std::shared_ptr<Logger> logger) override;
    // Adds one lock-token middleware for the gateway to the dispatcher (each gateway set adds one);
    // none adds nothing.
    void setLockingGateway(std::shared_ptr<OVLockingGateway> gateway) override;
    std::shared_ptr<OVLockingGateway> lockingGateway() const;
    // The switching domain's events: connection state, switches and failed switches.
    void handle(const cqrs::EventPtr& event);

    const std::shared_ptr<DiscoveredServicesProvider>& discoveredServicesProvider() const { return m_provider; }
    DispatcherStrategiesSupervisor& supervisor() const { return *m_supervisor; }
    const std::shared_ptr<VortiqServiceDiscovery>& discovery() const { return m_discovery; }
    const std::shared_ptr<NetworkingGateway>& networkingGateway() const { return m_gateway; }
    const std::shared_ptr<BackendStatusObserver>& statusObserver() const { return m_statusObserver; }

private:
    explicit HybridNetworkingBridge(Collaborators collaborators);
    void wire();
    void discovered(const std::vector<DiscoveredService>& services);
    // Tells the host, on the global queue, the backend chosen when the block runs.
    void notifyBackendChanged(bool online);
    void reportSwitchingStatus(const std::string& backendIdentifier, bool succeeded);
    void perform(const cqrs::CommandPtr& command) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::shared_ptr<ConnectivityConfiguration> m_connectivityConfiguration;
    const std::shared_ptr<DiscoveredServicesProvider> m_provider;
    const std::shared_ptr<MainDispatcherStrategy> m_mainStrategy;
    DispatcherStrategiesSupervisor* m_supervisor = nullptr;  // owned by m_dispatcher
    std::shared_ptr<BackendDispatcher> m_dispatcher;
    const std::shared_ptr<NetworkingGateway> m_gateway;
    std::shared_ptr<VortiqServiceDiscovery> m_discovery;
    std::shared_ptr<BackendStatusObserver> m_statusObserver;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    BackendChanged m_backendChanged GUARDED_BY(m_mutex);
    BackendSwitchingStatus m_backendSwitchingStatus GUARDED_BY(m_mutex);
    std::optional<ConnectionState> m_currentConnectionState GUARDED_BY(m_mutex);
    std::weak_ptr<OVLockingGateway> m_lockingGateway GUARDED_BY(m_mutex);  // weak: the transfers own it
};

// The drive's networking as the daemon sees it: the dispatcher every request goes through, the discovery
// of other backends, the connectivity settings, switching to a named host, the same-subnet rule for
// appliance connections, and the reports of the backend that requests go to.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Networking/BackendsDiscovery.h"
#include "FileSystem/Networking/ConnectivityConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

class BackendDispatcher;
class Logger;
class OVLockingGateway;

// Interface; implementations are thread-safe. The blocks are called asynchronously on the global
// concurrent queue, possibly two at once; a block that is not set is not called.
class OVHybridNetworkingBridge {
public:
    using Backend = std::shared_ptr<ConfiguredBackendService>;
    // The backend that requests now go to, whether it is online, and the connectivity settings.
    using BackendChanged = std::function<void(const Backend& backend, bool isOnline,
                                              const std::shared_ptr<ConnectivityConfiguration>& configuration)>;
    // The backend being switched to and whether the switch is under way.
    using BackendSwitchingStatus = std::function<void(const Backend& backend, bool status)>;

    virtual ~OVHybridNetworkingBridge() = default;

    virtual std::shared_ptr<BackendDispatcher> backendsDispatcher() const = 0;
    virtual BackendsDiscovery& backendsDiscovery() = 0;
    virtual const std::shared_ptr<ConnectivityConfiguration>& connectivityConfiguration() const = 0;
    // Switches requests to the backend of that host.
    virtual void connectToHost(const std::string& host) = 0;
    // Refreshes the discovered backends.
    virtual void refreshBackends() = 0;
    virtual bool requiresSameSubnet() const = 0;
    virtual void setRequiresSameSubnet(bool required) = 0;
    virtual void setBackendChanged(BackendChanged block) = 0;
    virtual void setBackendSwitchingStatus(BackendSwitchingStatus block) = 0;
    // Starts the discovery of the drive's backends, every `interval`.
    virtual void setupDiscoveryWithDiscoveryInterval(std::chrono::duration<double> interval, const std::string& driveId,
                                                     std::shared_ptr<Logger> logger) = 0;
    // The drive's locking, once mounted: its lock token goes on the dispatcher's modifying requests.
    virtual void setLockingGateway(std::shared_ptr<OVLockingGateway> gateway) = 0;
};

#include "FileSystem/Networking/CloudOnlyNetworkingBridge.h"

#include "FileSystem/Transfers/Locking/LockTokenBackendDispatcherMiddleware.h"

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"

// The discovery of a cloud-only drive: a switch, and refreshes that find nothing. Its state lives in the
// bridge, under the bridge's mutex.
class CloudOnlyNetworkingBridge::Discovery final : public BackendsDiscovery {
public:
    explicit Discovery(CloudOnlyNetworkingBridge& bridge) : m_bridge(bridge) {}

    bool enabled() const override
    {
        MutexLock lock(m_bridge.m_mutex);
        return m_bridge.m_discoveryEnabled;
    }
    void setEnabled(bool enabled) override
    {
        MutexLock lock(m_bridge.m_mutex);
        m_bridge.m_discoveryEnabled = enabled;
        m_bridge.m_requests.discoveryEnabled.push_back(enabled);
    }
    void refresh(std::function<void(bool success)> completion) override
    {
        {
            MutexLock lock(m_bridge.m_mutex);
            ++m_bridge.m_requests.discoveryRefreshes;
        }
        if (completion)
            DispatchQueue::global()->async([completion = std::move(completion)] { completion(true); });
    }

private:
    CloudOnlyNetworkingBridge& m_bridge;  // owns this object
};

CloudOnlyNetworkingBridge::CloudOnlyNetworkingBridge(std::shared_ptr<BackendDispatcher> dispatcher, Backend cloudBackend,
                                                     std::shared_ptr<Logger> logger)
    : m_dispatcher(std::move(dispatcher)),
      m_cloudBackend(std::move(cloudBackend)),
      m_logger(logger ? std::move(logger) : Logger::sharedLogger()),
      m_connectivityConfiguration(std::make_shared<ConnectivityConfiguration>()),
      m_discovery(std::make_unique<Discovery>(*this))
{
}

CloudOnlyNetworkingBridge::~CloudOnlyNetworkingBridge() = default;

BackendsDiscovery& CloudOnlyNetworkingBridge::backendsDiscovery()
{
    return *m_discovery;
}

void CloudOnlyNetworkingBridge::connectToHost(const std::string& host)
{
    {
        MutexLock lock(m_mutex);
        m_requests.connectedHosts.push_back(host);
    }
    m_logger->info("Requests stay with the cloud: no appliance to connect to", {{"host", host}});
}

void CloudOnlyNetworkingBridge::refreshBackends()
{
    MutexLock lock(m_mutex);
    ++m_requests.backendRefreshes;
}

bool CloudOnlyNetworkingBridge::requiresSameSubnet() const
{
    MutexLock lock(m_mutex);
    return m_requiresSameSubnet;
}

void CloudOnlyNetworkingBridge::setRequiresSameSubnet(bool required)
{
    MutexLock lock(m_mutex);
    m_requiresSameSubnet = required;
    m_requests.sameSubnetRequired.push_back(required);
}

void CloudOnlyNetworkingBridge::setBackendChanged(BackendChanged block)
{
    MutexLock lock(m_mutex);
    m_backendChanged = std::move(block);
}

void CloudOnlyNetworkingBridge::setBackendSwitchingStatus(BackendSwitchingStatus block)
{
    MutexLock lock(m_mutex);
    m_backendSwitchingStatus = std::move(block);
}

void CloudOnlyNetworkingBridge::setupDiscoveryWithDiscoveryInterval(std::chrono::duration<double> interval,
                                                                     const std::string& driveId, std::shared_ptr<Logger>)
{
    MutexLock lock(m_mutex);
    m_requests.discoveryInterval = interval;
    m_requests.discoveryDriveId = driveId;
}

void CloudOnlyNetworkingBridge::reportBackendChanged(bool isOnline)
{
    BackendChanged block;
    {
        MutexLock lock(m_mutex);
        block = m_backendChanged;
    }
    if (!block)
        return;
    DispatchQueue::global()->async([block, backend = m_cloudBackend, isOnline, configuration = m_connectivityConfiguration] {
        block(backend, isOnline, configuration);
    });
}

void CloudOnlyNetworkingBridge::reportBackendSwitchingStatus(bool status)
{
    BackendSwitchingStatus block;
    {
        MutexLock lock(m_mutex);
        block = m_backendSwitchingStatus;
    }
    if (!block)
        return;
    DispatchQueue::global()->async([block, backend = m_cloudBackend, status] { block(backend, status); });
}

CloudOnlyNetworkingBridge::Requests CloudOnlyNetworkingBridge::requests() const
{
    MutexLock lock(m_mutex);
    return m_requests;
}

void CloudOnlyNetworkingBridge::setLockingGateway(std::shared_ptr<OVLockingGateway> gateway)
{
    if (gateway)
        m_dispatcher->use(std::make_shared<LockTokenBackendDispatcherMiddleware>(gateway));
}

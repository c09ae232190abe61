// A drive's networking for the tests of what drives it (the application's notifications, the loaded cloud
// configuration, the backend reports): every request goes to the one cloud backend, and what the daemon
// asks of appliance routing is only recorded. The two report calls run the blocks as routing does when the
// chosen backend or its state changes.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "FileSystem/Networking/OVHybridNetworkingBridge.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: all methods; m_mutex is never held while calling out. Blocks run on the global queue.
class RecordingNetworkingBridge final : public OVHybridNetworkingBridge {
public:
    struct Requests {
        std::vector<std::string> connectedHosts;  // connectToHost, in order
        int backendRefreshes = 0;                 // refreshBackends
        std::vector<bool> discoveryEnabled;       // backendsDiscovery().setEnabled, in order
        std::vector<bool> sameSubnetRequired;     // setRequiresSameSubnet, in order
    };

    RecordingNetworkingBridge(std::shared_ptr<BackendDispatcher> dispatcher, Backend cloudBackend)
        : m_dispatcher(std::move(dispatcher)), m_cloudBackend(std::move(cloudBackend)), m_discovery(*this)
    {
    }

    std::shared_ptr<BackendDispatcher> backendsDispatcher() const override { return m_dispatcher; }
    BackendsDiscovery& backendsDiscovery() override { return m_discovery; }
    const std::shared_ptr<ConnectivityConfiguration>& connectivityConfiguration() const override { return m_connectivity; }
    void connectToHost(const std::string& host) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.connectedHosts.push_back(host);
    }
    void refreshBackends() override
    {
        std::lock_guard lock(m_mutex);
        ++m_requests.backendRefreshes;
    }
    bool requiresSameSubnet() const override
    {
        std::lock_guard lock(m_mutex);
        return m_requiresSameSubnet;
    }
    void setRequiresSameSubnet(bool required) override
    {
        std::lock_guard lock(m_mutex);
        m_requiresSameSubnet = required;
        m_requests.sameSubnetRequired.push_back(required);
    }
    void setBackendChanged(BackendChanged block) override
    {
        std::lock_guard lock(m_mutex);
        m_backendChanged = std::move(block);
    }
    void setBackendSwitchingStatus(BackendSwitchingStatus block) override
    {
        std::lock_guard lock(m_mutex);
        m_backendSwitchingStatus = std::move(block);
    }
    void setupDiscoveryWithDiscoveryInterval(std::chrono::duration<double>, const std::string&, std::shared_ptr<Logger>) override {}
    void setLockingGateway(std::shared_ptr<OVLockingGateway>) override {}

    void reportBackendChanged(bool isOnline)
    {
        BackendChanged block;
        {
            std::lock_guard lock(m_mutex);
            block = m_backendChanged;
        }
        if (block)
            DispatchQueue::global()->async([block, backend = m_cloudBackend, isOnline, configuration = m_connectivity] {
                block(backend, isOnline, configuration);
            });
    }
    void reportBackendSwitchingStatus(bool status)
    {
        BackendSwitchingStatus block;
        {
            std::lock_guard lock(m_mutex);
            block = m_backendSwitchingStatus;
        }
        if (block)
            DispatchQueue::global()->async([block, backend = m_cloudBackend, status] { block(backend, status); });
    }

    const Backend& cloudBackend() const { return m_cloudBackend; }
    Requests requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    class Discovery final : public BackendsDiscovery {
    public:
        explicit Discovery(RecordingNetworkingBridge& bridge) : m_bridge(bridge) {}
        bool enabled() const override
        {
            std::lock_guard lock(m_bridge.m_mutex);
            return m_bridge.m_discoveryEnabled;
        }
        void setEnabled(bool enabled) override
        {
            std::lock_guard lock(m_bridge.m_mutex);
            m_bridge.m_discoveryEnabled = enabled;
            m_bridge.m_requests.discoveryEnabled.push_back(enabled);
        }
        void refresh(std::function<void(bool success)> completion) override
        {
            if (completion)
                DispatchQueue::global()->async([completion = std::move(completion)] { completion(true); });
        }

    private:
        RecordingNetworkingBridge& m_bridge;  // owns this object
    };

    // Set once in the constructor.
    const std::shared_ptr<BackendDispatcher> m_dispatcher;
    const Backend m_cloudBackend;
    const std::shared_ptr<ConnectivityConfiguration> m_connectivity = std::make_shared<ConnectivityConfiguration>();
    Discovery m_discovery;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    Requests m_requests;
    bool m_discoveryEnabled = false;
    bool m_requiresSameSubnet = false;
    BackendChanged m_backendChanged;
    BackendSwitchingStatus m_backendSwitchingStatus;
};

// The daemon's discovery of the drive's backends: one refresh obtains the appliances (from the cloud, or
// from the device store while the cloud is not online), configures a backend for each, adds the cloud,
// checks every backend's health, measures the latency of the usable ones, stores the result in the
// services store and tells its listeners. While appliance routing is off a refresh covers the cloud only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "FileSystem/Networking/BackendsDiscovery.h"
#include "FileSystem/Networking/ConfigureDevices.h"
#include "FileSystem/Networking/ConnectionsHelper.h"
#include "FileSystem/Networking/DiscoverDevices.h"
#include "FileSystem/Networking/DiscoveredServicesProvider.h"
#include "FileSystem/Networking/HealthCheck.h"
#include "FileSystem/Networking/LoadLocalDevices.h"
#include "FileSystem/Networking/MeasureLatency.h"
#include "Platform/Dispatch/DispatchTimer.h"

enum class VortiqServiceDiscoveryStatus : int { running = 0, starting = 1, stopped = 2 };

// Thread-safe: start, stop, the timer's refreshes and listener registration run on
// "com.orvane.networking.backends.discovery.serial"; results reach listeners and completions on the
// callback queue. Never call setEnabled from a listener (it waits for the serial queue).
class VortiqServiceDiscovery final : public BackendsDiscovery, public std::enable_shared_from_this<VortiqServiceDiscovery> {
public:
    using Backend = std::shared_ptr<ConfiguredBackendService>;
    using Listener = std::function<void(const std::vector<DiscoveredService>& services,
                                        std::chrono::system_clock::time_point discoveryStartDate)>;
    using FailureListener = std::function<void(const Error& error)>;
    // Whether the Internet can be reached now (none: always).
    using InternetCheck = std::function<bool()>;

    struct Collaborators {
        HeaderMap headers;
        Backend backend;  // the cloud (not null)
        std::shared_ptr<ConnectivityConfiguration> connectivityConfiguration;  // the daemon's one (not null)
        DispatchQueuePtr callbackQueue;                                        // not null
        ConfigureDevices::Factory backendFactory;                              // not null
        std::chrono::duration<double> discoveryInterval{900};
        std::shared_ptr<DiscoveredServicesProvider> discoveredServicesProvider;  // not null
        std::shared_ptr<VortiqDeviceRepository> devicesRepository;              // not null
        std::shared_ptr<NetworkAdaptersProviderProtocol> adapters;              // not null
        std::shared_ptr<Logger> logger;                                         // may be null
        InternetCheck hasInternetConnection;
    };

    static std::shared_ptr<VortiqServiceDiscovery> create(Collaborators collaborators);
    ~VortiqServiceDiscovery() override;

    // Receives the appliances of every discovery from the cloud; set before the first start.
    void setDevicesObserver(std::weak_ptr<DevicesObserver> observer);
    void registerListener(Listener listener, FailureListener failure = nullptr);

    bool enabled() const override;
    // A change starts the periodic discovery (on) or stops it and runs one cloud-only refresh (off).
    void setEnabled(bool enabled) override;
    // One run; the completion (may be empty) gets whether it succeeded, on the callback queue.
    void refresh(std::function<void(bool success)> completion) override;

    VortiqServiceDiscoveryStatus status() const;
    const std::shared_ptr<ConnectionsHelper>& connectionsHelper() const { return m_connectionsHelper; }

private:
    explicit VortiqServiceDiscovery(Collaborators collaborators);
    void updateState();
    // Only on m_serialQueue.
    void start();
    void stop();
    void beginPeriodicDiscovery();
    // The appliances of this run, then their backends and the cloud.
    void backends(std::function<void(Expected<std::vector<Backend>>)> completion);
    void handleResult(Expected<std::vector<DiscoveredService>> result, std::chrono::system_clock::time_point startDate,
                      const std::function<void(bool)>& completion);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::shared_ptr<ConnectionsHelper> m_connectionsHelper;
    // Set once in the constructor's body (they need the serial queue).
    std::shared_ptr<HealthCheck> m_healthStep;
    std::shared_ptr<MeasureLatency> m_measureLatencyStep;
    std::shared_ptr<ConfigureDevices> m_configureDevicesStep;
    std::shared_ptr<LoadLocalDevices> m_loadLocalDevices;
    // Guarded by m_mutex; never held while calling out.
    mutable Mutex m_mutex;
    bool m_enabled GUARDED_BY(m_mutex) = false;
    bool m_initialCloudAvailability GUARDED_BY(m_mutex) = false;
    VortiqServiceDiscoveryStatus m_status GUARDED_BY(m_mutex) = VortiqServiceDiscoveryStatus::stopped;
    std::weak_ptr<DevicesObserver> m_devicesObserver GUARDED_BY(m_mutex);
    std::vector<std::pair<Listener, FailureListener>> m_listeners GUARDED_BY(m_mutex);
    std::shared_ptr<DispatchTimer> m_discoveryTimer GUARDED_BY(m_mutex);
    // Set once in the constructor (declared last: the queue drains on destruction).
    const DispatchQueuePtr m_serialQueue;
};

using OVVortiqServiceDiscovery = VortiqServiceDiscovery;

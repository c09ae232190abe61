// The one choice of the hybrid routing: which backend appliance-capable requests go to now. The choice
// is made again after a discovery, a change of the same-subnet rule or a new strategy from the backend
// switching; each change is written to the general-actions log and reported to the switching.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "CQRS/EventObserver.h"
#include "Common/Models/ConnectionState.h"
#include "FileSystem/Networking/DiscoveredServicesProvider.h"
#include "FileSystem/Networking/DispatcherStrategy.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/DispatcherStrategiesSupervisorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"

class Logger;

// Thread-safe: every choice and every read of the chosen backend runs on
// "com.orvane.networking.backends.dispatcher.strategy-supervisor.serial"; requests that may not use an
// appliance never wait for it. The switch report runs on the global queue. As the switching domain's
// observer it keeps the latest connection state (from the domain's publishing queue).
class DispatcherStrategiesSupervisor final : public DispatcherStrategiesSupervisorProtocol, public cqrs::EventObserver {
public:
    using Backend = std::shared_ptr<ConfiguredBackendService>;
    // Told the identifier of each newly chosen backend (the switching domain's command).
    using SwitchReport = std::function<void(const std::string& backendIdentifier)>;

    // `cfsBackend`, `provider`, `mainStrategy`: not null; `logger` may be null.
    DispatcherStrategiesSupervisor(Backend cfsBackend, std::shared_ptr<DiscoveredServicesProvider> provider,
                                   DispatcherStrategyPtr mainStrategy, std::shared_ptr<Logger> logger = nullptr);
    ~DispatcherStrategiesSupervisor() override;

    // Set before the first choice; none: changes are not reported.
    void setSwitchReport(SwitchReport report);
    // Makes `strategy` the current one (on the queue), then chooses at once when `processNow` is set.
    void use(DispatcherStrategyPtr strategy, bool processNow);
    void processServices() override;
    Backend backend(const OVRequest& request) override;

    // The chosen backend: the listed service with the chosen identifier, else the cloud.
    Backend chosenBackend() const;
    DispatcherStrategyPtr currentStrategy() const;
    const DispatcherStrategyPtr& mainStrategy() const { return m_mainStrategy; }
    const Backend& cfsBackend() const { return m_cfsBackend; }

    // Keeps the state of each ConnectionStateUpdatedEvent; other events are ignored. Never fails.
    Status handle(const cqrs::EventPtr& event) override;
    // The latest connection state the switching derived; connected until the first. No choice reads it.
    ConnectionState connectionState() const { return m_connectionState.load(); }

private:
    // Both only on m_serialQueue.
    void processOnQueue(const std::vector<DiscoveredService>& services);
    Backend chosenBackendOnQueue() const;
    void updateBackend(const Backend& backend) const;

    // Set once in the constructor.
    const Backend m_cfsBackend;
    const std::shared_ptr<DiscoveredServicesProvider> m_provider;
    const DispatcherStrategyPtr m_mainStrategy;
    const std::shared_ptr<Logger> m_logger;
    std::atomic<ConnectionState> m_connectionState{ConnectionState::connected};
    // Touched only on m_serialQueue (declared before it: the queue drains on destruction).
    DispatcherStrategyPtr m_currentStrategy;
    std::string m_chosenBackendIdentifier;
    SwitchReport m_switchReport;
    const DispatchQueuePtr m_serialQueue;
};

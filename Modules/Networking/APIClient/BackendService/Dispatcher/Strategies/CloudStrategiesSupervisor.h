// The supervisor of a daemon that routes only to the cloud: every request, whatever its vortiqSupported
// flag, is performed by the cloud backend. It stands in until appliance routing chooses among services.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/DispatcherStrategiesSupervisorProtocol.h"

// Thread-safe: all methods (the backend is set once in the constructor).
class CloudStrategiesSupervisor final : public DispatcherStrategiesSupervisorProtocol {
public:
    // cloudBackend: not null.
    explicit CloudStrategiesSupervisor(std::shared_ptr<ConfiguredBackendService> cloudBackend)
        : m_cloudBackend(std::move(cloudBackend))
    {
    }

    std::shared_ptr<ConfiguredBackendService> backend(const OVRequest&) override { return m_cloudBackend; }
    void processServices() override {}

private:
    // Set once in the constructor.
    const std::shared_ptr<ConfiguredBackendService> m_cloudBackend;
};

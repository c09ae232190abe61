// What the backend dispatcher asks of the one object that names a backend per request.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Thread-safe: all methods.
class DispatcherStrategiesSupervisorProtocol {
public:
    virtual ~DispatcherStrategiesSupervisorProtocol() = default;
    // The backend that performs the request: never null. The cloud backend for every request whose
    // vortiqSupported() is false.
    virtual std::shared_ptr<ConfiguredBackendService> backend(const OVRequest& request) = 0;
    // Evaluates the available services again; returns at once or after a bounded evaluation.
    virtual void processServices() = 0;
};

// One backend (the cloud or an appliance) as the discovery knows it: its last known health, its measured
// latency and the failed status reports in a row.
#pragma once

#include <memory>
#include <optional>

#include "FileSystem/Networking/ServiceStatus.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Plain value; the backend is shared (thread-safe itself).
struct DiscoveredService {
    DiscoveredService(std::shared_ptr<ConfiguredBackendService> backend, ServiceStatus status)
        : backend(std::move(backend)), status(status)
    {
    }

    std::shared_ptr<ConfiguredBackendService> backend;
    ServiceStatus status;
    std::optional<double> latency;  // milliseconds; none until measured
    long failures = 0;
};

using DKDiscoveredService = DiscoveredService;

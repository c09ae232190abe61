// One rule of the choice of backend: from the available services (the cloud and the healthy appliances)
// to the services to choose from, best first. An empty answer keeps the present choice.
#pragma once

#include <memory>
#include <vector>

#include "FileSystem/Networking/DiscoveredService.h"

// Implementations are called on the strategies supervisor's queue; they never fail.
class DispatcherStrategy {
public:
    using Backend = std::shared_ptr<ConfiguredBackendService>;

    virtual ~DispatcherStrategy() = default;
    // `current`: the backend chosen now (not null). The result is taken from `services`.
    virtual std::vector<DiscoveredService> process(const Backend& current,
                                                   const std::vector<DiscoveredService>& services) = 0;
};

using DispatcherStrategyPtr = std::shared_ptr<DispatcherStrategy>;

// Stays on an appliance once one is chosen: empty (keep the choice) while the current backend is an
// appliance, otherwise every service.
#pragma once

#include "FileSystem/Networking/DispatcherStrategy.h"

// Stateless; thread-safe.
class StickToVortiqDispatcherStrategy final : public DispatcherStrategy {
public:
    std::vector<DiscoveredService> process(const Backend& current,
                                           const std::vector<DiscoveredService>& services) override
    {
        if (current->configuration()->type() == BackendType::appliance)
            return {};
        return services;
    }
};

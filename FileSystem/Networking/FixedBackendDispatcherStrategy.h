// Keeps only the services of one backend: the appliance (or cloud) the user or the switching picked.
#pragma once

#include "FileSystem/Networking/DispatcherStrategy.h"

// Thread-safe: holds only the backend.
class FixedBackendDispatcherStrategy final : public DispatcherStrategy {
public:
    explicit FixedBackendDispatcherStrategy(Backend backend) : m_backend(std::move(backend)) {}

    std::vector<DiscoveredService> process(const Backend&, const std::vector<DiscoveredService>& services) override
    {
        std::vector<DiscoveredService> kept;
        for (const auto& service : services)
            if (service.backend->identifier() == m_backend->identifier())
                kept.push_back(service);
        return kept;
    }
    const Backend& backend() const { return m_backend; }

private:
    // Set once in the constructor.
    const Backend m_backend;
};

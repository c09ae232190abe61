// The application's backend provider as the remote actions' backends.
#pragma once

#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Services/RemoteActionService/DKRemoteActionBackends.h"

// Thread-safe (the provider is).
class DKRemoteActionBackendProvider final : public DKRemoteActionBackends {
public:
    explicit DKRemoteActionBackendProvider(std::shared_ptr<DKBackendProvider> provider) : m_provider(std::move(provider)) {}
    std::shared_ptr<OVBackendService> backendForDrive(const Drive& drive) override
    {
        return m_provider ? m_provider->backendForDrive(drive) : nullptr;
    }
    std::shared_ptr<OVBackendService> syncBackendForDrive(const Drive& drive) override
    {
        return m_provider ? m_provider->cloudConfigurationBackendForDrive(drive) : nullptr;
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKBackendProvider> m_provider;
};

// The services the drives' advanced windows work with, built once by the application (or over the test
// harness's scenario) and handed by the settings tab to its drives flow: the factory of a drive's lists,
// the hosts' checks and manual connection, and the connected folders' operations.
#pragma once

#include <memory>

#include "Components/AdvancedSettings/AdvancedProvidersFactory.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsSupervising.h"

// Immutable after construction; the references are shared with the services' owners.
class HostsDependencies {
public:
    HostsDependencies(std::shared_ptr<AdvancedProvidersFactory> advancedProvidersFactory, std::shared_ptr<HostsSupervising> hostsSupervisor,
                      std::shared_ptr<ConnectedFoldersManaging> connectedFoldersRefresher)
        : m_advancedProvidersFactory(std::move(advancedProvidersFactory)),
          m_hostsSupervisor(std::move(hostsSupervisor)),
          m_connectedFoldersRefresher(std::move(connectedFoldersRefresher))
    {
    }

    const std::shared_ptr<AdvancedProvidersFactory>& advancedProvidersFactory() const { return m_advancedProvidersFactory; }
    // None: the hosts cannot be checked nor connected to.
    const std::shared_ptr<HostsSupervising>& hostsSupervisor() const { return m_hostsSupervisor; }
    const std::shared_ptr<ConnectedFoldersManaging>& connectedFoldersRefresher() const { return m_connectedFoldersRefresher; }

private:
    // Set once in the constructor.
    const std::shared_ptr<AdvancedProvidersFactory> m_advancedProvidersFactory;
    const std::shared_ptr<HostsSupervising> m_hostsSupervisor;
    const std::shared_ptr<ConnectedFoldersManaging> m_connectedFoldersRefresher;
};

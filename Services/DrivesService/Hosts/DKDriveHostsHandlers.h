// The "drives" IPC calls in which the daemons report their hosts: discovered services, the selected
// backend and the outcome of a host switch, and the appliance-synced folders. Registered on the drives
// service's dispatcher beside its other handlers.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"

// Every handler: queue of the server's callbacks; holds the hosts weakly. A call after they are gone
// answers none.

// "drives_discovered_services": a failure refresh state for "errorCode", else a success and the hosts.
class DKDrivesServiceDiscoveredServicesUpdatedHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    static constexpr const char* kErrorDomain = "com.orvane.servicediscovery";
    static constexpr long long kNotConnectedCode = -1009;

    explicit DKDrivesServiceDiscoveredServicesUpdatedHandler(std::weak_ptr<DKDriveHosts> hosts) : m_hosts(std::move(hosts)) {}
    bool canHandleEventWithName(const std::string& name) override { return name == "drives_discovered_services"; }
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKDriveHosts> m_hosts;
};

// "drives_selected_backend_changed", "drives_switching_backend_status".
class DKDrivesServiceVortiqConnectedHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKDrivesServiceVortiqConnectedHandler(std::weak_ptr<DKDriveHosts> hosts) : m_hosts(std::move(hosts)) {}
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKDriveHosts> m_hosts;
};

// "drives_load_vortiq_synced_folders", "drives_update_vortiq_synced_folders".
class DKDrivesServiceVortiqSyncedHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKDrivesServiceVortiqSyncedHandler(std::weak_ptr<DKDriveHosts> hosts) : m_hosts(std::move(hosts)) {}
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKDriveHosts> m_hosts;
};

// Registers the three handlers over the hosts (the drives service's dispatcher, beside its own handlers).
void registerDriveHostsHandlers(const std::shared_ptr<DKDriveHosts>& hosts, DKNamedEventsSyncHandlersDispatcher& dispatcher);

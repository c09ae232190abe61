// The drives service's share of on-premises appliances: per drive, the hosts its daemon discovered and the
// outcome of the last discovery, the host switch the user asked for, and the folders synced through an
// appliance. Requests to the daemons go out as IPC notifications ("drives_change_host",
// "drives_refresh_hosts", "drives_vortiq_synced_folders_update"); the daemons' reports come back through
// the handlers in DKDriveHostsHandlers.h.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVEvent.h"
#include "Common/Models/Drive.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Common/Models/DKVortiqSyncedContainer.h"
#include "Services/DrivesService/Hosts/HostEntry.h"
#include "Services/DrivesService/Hosts/HostsRefreshState.h"
#include "Platform/Dispatch/Mutex.h"

class DKDeviceTrackingAgent;
class DKDrivesService;
class OVListenersDispatcher;
class OrvaneDriveServer;
class ConnectionMonitor;

// Fired each time a drive's discovered hosts or its refresh state is stored (also when unchanged).
class DrivesServiceDiscoveredServicesUpdatedEvent : public OVEvent {
public:
    explicit DrivesServiceDiscoveredServicesUpdatedEvent(std::string driveID) : driveID(std::move(driveID)) {}
    const std::string driveID;
};

// Owner: the application, beside the drives service (std::shared_ptr). Thread-safe: m_servicesMutex
// guards the discovered hosts, m_statesMutex the refresh states (each event is fired under its lock),
// m_switchMutex the pending host switches (a switch's completion is called after it is dropped); the
// container locks itself.
class DKDriveHosts {
public:
    using Publisher = std::function<void(const std::string& name, const nlohmann::json& params)>;
    using SwitchCompletion = std::function<void(bool switched)>;

    struct Collaborators {
        std::weak_ptr<DKDrivesService> drivesService;           // loaded drives and their tokens
        std::shared_ptr<OrvaneDriveServer> server;              // none: nothing is published (unless publisher)
        Publisher publisher;                                    // none: the server's notifications
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<DKDeviceTrackingAgent> deviceTracking;  // may be null
        std::shared_ptr<ConnectionMonitor> connectionMonitor;   // may be null
        DispatchQueuePtr hostQueue;                             // where a drive's host is set; none: main
    };

    explicit DKDriveHosts(Collaborators collaborators);

    std::optional<std::vector<HostEntry>> discoveredServicesForDrive(const std::string& driveUUID) const;
    void updateDiscoveredServices(std::vector<HostEntry> services, const std::string& driveUUID);
    std::optional<HostsRefreshState> discoveredServicesRefreshStateForDrive(const std::string& driveUUID) const;
    void updateDiscoveredServicesRefreshState(HostsRefreshState state, const std::string& driveUUID);
    // The stored state, else a success now (not stored).
    HostsRefreshState refreshStateForDrive(const Drive& drive) const;
    void refreshHostsForDrive(const Drive& drive);

    // Asks the drive's daemon to switch to the host; a pending request of the drive is replaced (its
    // completion is called with false, so every caller hears once).
    void connectToHost(const HostEntry& host, const Drive& drive, SwitchCompletion completion);
    // The daemon's report: true only when it switched to exactly the requested URL.
    void handleBackendSwitchingStatus(const std::string& driveUUID, const std::string& baseURL, bool status);

    std::vector<std::string> vortiqSyncedFolders(const std::string& driveId) const;
    void updateVortiqSyncedFolders(const std::vector<std::string>& folders, const std::string& driveId, bool remove);
    void removeVortiqSyncedFolders(const std::string& driveId);

    // "drives_selected_backend_changed": false when the drive is not loaded or its token cannot be read.
    bool selectedBackendChanged(const std::string& driveId, const std::string& baseURL, const std::string& friendlyName,
                                bool isVortiq, bool isOnline);

private:
    void publish(const std::string& name, const nlohmann::json& params) const;
    void fire(std::shared_ptr<const OVEvent> event) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
    DKVortiqSyncedContainer m_vortiqSyncedContainer;
    mutable Mutex m_servicesMutex;
    std::map<std::string, std::vector<HostEntry>> m_discoveredServices GUARDED_BY(m_servicesMutex);
    mutable Mutex m_statesMutex;
    std::map<std::string, HostsRefreshState> m_discoveredServicesRefreshStates GUARDED_BY(m_statesMutex);
    Mutex m_switchMutex;
    std::map<std::string, std::string> m_connectingHosts GUARDED_BY(m_switchMutex);
    std::map<std::string, SwitchCompletion> m_connectingHostsCompletions GUARDED_BY(m_switchMutex);
};

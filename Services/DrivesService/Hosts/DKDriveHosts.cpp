// Hosts, host switches and appliance-synced folders of the drives.
#include "Services/DrivesService/Hosts/DKDriveHosts.h"

#include <utility>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DeviceTracking/DKDeviceTrackingAgent.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

DKDriveHosts::DKDriveHosts(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void DKDriveHosts::publish(const std::string& name, const nlohmann::json& params) const
{
    if (m_collaborators.publisher) {
        m_collaborators.publisher(name, params);
        return;
    }
    if (m_collaborators.server)
        m_collaborators.server->publishNotification(*DKIPCTransportGenericNotification::notificationWithName(name, params));
}

void DKDriveHosts::fire(std::shared_ptr<const OVEvent> event) const
{
    if (m_collaborators.listenersDispatcher)
        m_collaborators.listenersDispatcher->fireEvent(std::move(event));
}

std::optional<std::vector<HostEntry>> DKDriveHosts::discoveredServicesForDrive(const std::string& driveUUID) const
{
    MutexLock lock(m_servicesMutex);
    auto found = m_discoveredServices.find(driveUUID);
    if (found == m_discoveredServices.end())
        return std::nullopt;
    return found->second;
}

void DKDriveHosts::updateDiscoveredServices(std::vector<HostEntry> services, const std::string& driveUUID)
{
    {
        MutexLock lock(m_servicesMutex);
        m_discoveredServices[driveUUID] = std::move(services);
    }
    // Listeners read the hosts back: told after the lock is dropped.
    fire(std::make_shared<DrivesServiceDiscoveredServicesUpdatedEvent>(driveUUID));
}

std::optional<HostsRefreshState> DKDriveHosts::discoveredServicesRefreshStateForDrive(const std::string& driveUUID) const
{
    MutexLock lock(m_statesMutex);
    auto found = m_discoveredServicesRefreshStates.find(driveUUID);
    if (found == m_discoveredServicesRefreshStates.end())
        return std::nullopt;
    return found->second;
}

void DKDriveHosts::updateDiscoveredServicesRefreshState(HostsRefreshState state, const std::string& driveUUID)
{
    {
        MutexLock lock(m_statesMutex);
        m_discoveredServicesRefreshStates.insert_or_assign(driveUUID, std::move(state));
    }
    fire(std::make_shared<DrivesServiceDiscoveredServicesUpdatedEvent>(driveUUID));
}

HostsRefreshState DKDriveHosts::refreshStateForDrive(const Drive& drive) const
{
    if (auto stored = discoveredServicesRefreshStateForDrive(drive.driveUUID))
        return *stored;
    return HostsRefreshState::successWithTimestamp(std::chrono::system_clock::now());
}

void DKDriveHosts::refreshHostsForDrive(const Drive& drive)
{
    publish("drives_refresh_hosts", {{"driveId", drive.driveUUID}});
}

void DKDriveHosts::connectToHost(const HostEntry& host, const Drive& drive, SwitchCompletion completion)
{
    SwitchCompletion replaced;
    {
        MutexLock lock(m_switchMutex);
        if (auto found = m_connectingHostsCompletions.find(drive.driveUUID); found != m_connectingHostsCompletions.end())
            replaced = std::move(found->second);
        m_connectingHosts[drive.driveUUID] = host.url;
        m_connectingHostsCompletions[drive.driveUUID] = std::move(completion);
    }
    if (replaced)
        replaced(false);
    publish("drives_change_host", {{"driveId", drive.driveUUID}, {"host", host.url}});
}

void DKDriveHosts::handleBackendSwitchingStatus(const std::string& driveUUID, const std::string& baseURL, bool status)
{
    SwitchCompletion completion;
    bool switched = false;
    {
        MutexLock lock(m_switchMutex);
        auto url = m_connectingHosts.find(driveUUID);
        switched = status && url != m_connectingHosts.end() && url->second == baseURL;
        if (auto found = m_connectingHostsCompletions.find(driveUUID); found != m_connectingHostsCompletions.end())
            completion = std::move(found->second);
        m_connectingHosts.erase(driveUUID);
        m_connectingHostsCompletions.erase(driveUUID);
    }
    // Called after the lock is dropped, so a completion may start the next switch.
    if (completion)
        completion(switched);
}

std::vector<std::string> DKDriveHosts::vortiqSyncedFolders(const std::string& driveId) const
{
    return m_vortiqSyncedContainer.syncedFoldersForDriveId(driveId);
}

void DKDriveHosts::updateVortiqSyncedFolders(const std::vector<std::string>& folders, const std::string& driveId, bool remove)
{
    if (folders.empty())
        return;
    auto changed = nlohmann::json::array();
    for (const auto& folder : folders) {
        bool didChange = remove ? m_vortiqSyncedContainer.removeSyncedFolder(folder, driveId)
                                : m_vortiqSyncedContainer.addSyncedFolder(folder, driveId);
        if (didChange)
            changed.push_back(folder);
    }
    publish("drives_vortiq_synced_folders_update", {{"driveId", driveId},
                                                    {"removed", remove ? changed : nlohmann::json::array()},
                                                    {"added", remove ? nlohmann::json::array() : changed}});
}

void DKDriveHosts::removeVortiqSyncedFolders(const std::string& driveId)
{
    updateVortiqSyncedFolders(vortiqSyncedFolders(driveId), driveId, true);
}

bool DKDriveHosts::selectedBackendChanged(const std::string& driveId, const std::string& baseURL,
                                          const std::string& friendlyName, bool isVortiq, bool isOnline)
{
    auto service = m_collaborators.drivesService.lock();
    auto drive = service ? service->loadedDrive(driveId) : nullptr;
    if (!drive)
        return false;
    auto token = service->readTokenForDrive(*drive);
    if (!token)
        return false;
    if (!baseURL.empty() && m_collaborators.deviceTracking) {
        m_collaborators.deviceTracking->updateDeviceConfiguration(
            std::make_shared<const BackendConfiguration>(baseURL, std::nullopt, isVortiq ? BackendType::appliance : BackendType::cloud),
            *drive);
    }
    DriveHost host{friendlyName, baseURL, isVortiq ? 1 : 0, isOnline ? 0 : 1};
    auto queue = m_collaborators.hostQueue ? m_collaborators.hostQueue : DispatchQueue::main();
    if (queue->isCurrent())
        drive->connectedHost = host;
    else
        queue->sync([&] { drive->connectedHost = host; });
    fire(std::make_shared<DrivesServiceUpdatedDriveEvent>(drive, std::make_shared<Token>(*token)));
    if (m_collaborators.connectionMonitor)
        m_collaborators.connectionMonitor->setConnectionStateWithState((isVortiq ? 2 : 0) + (isOnline ? 0 : 1), drive->driveID());
    return true;
}

// "drives_change_host" and "drives_refresh_hosts" for this drive: switch the networking to the named host,
// or refresh its backends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"
#include "FileSystem/Networking/OVHybridNetworkingBridge.h"

// Stateless beyond its collaborators.
class DKDiscoveredServicesNotificationsHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    DKDiscoveredServicesNotificationsHandler(std::shared_ptr<OVHybridNetworkingBridge> networking,
                                             std::function<std::string()> driveUUID);
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override;

private:
    const std::shared_ptr<OVHybridNetworkingBridge> m_networking;
    const std::function<std::string()> m_driveUUID;
};

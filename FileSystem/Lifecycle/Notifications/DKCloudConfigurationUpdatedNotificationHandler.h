// "drives_cloud_configuration_update": the current drive's entry of the cloud configurations sets the
// networking's discovery, subnet rule and connectivity settings, goes to the user info and, as a
// DKCloudConfigurationUpdatedEvent, on the event bus. Entries of other domains or users change nothing.
#pragma once

#include <functional>
#include <memory>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"
#include "FileSystem/Networking/OVHybridNetworkingBridge.h"

// Stateless beyond its collaborators; works on the current user info.
class DKCloudConfigurationUpdatedNotificationHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    // `networkingBridge` may be null (the networking parts are skipped); `sameSubnetRequiredByDefault`:
    // the launch context's same-subnet requirement, used when the configuration does not ask for it
    // (empty: not required).
    DKCloudConfigurationUpdatedNotificationHandler(std::shared_ptr<OVHybridNetworkingBridge> networkingBridge,
                                                   std::function<bool()> sameSubnetRequiredByDefault,
                                                   std::shared_ptr<OVListenersDispatcher> listenersDispatcher);
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override;

private:
    const std::shared_ptr<OVHybridNetworkingBridge> m_networkingBridge;
    const std::function<bool()> m_sameSubnetRequiredByDefault;
    const std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
};

// "offline_subscribedPathsUpdated" and "offline_exclusionChanged" for this drive: the new subscribed and
// excluded offline paths, or a moved exclusion, passed on over the event bus. The work is an operation:
// the dispatcher runs these one at a time in arrival order, so two updates never land out of order.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPCNames/OVOfflineEvent.h"
#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"

// Stateless beyond its collaborators.
class DKSubscribedPathsChangedNotificationHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    static constexpr const char* kSubscribedPathsUpdated = OVOfflineEvent::subscribedPathsUpdated.data();
    static constexpr const char* kExclusionChanged = OVOfflineEvent::exclusionChanged.data();

    DKSubscribedPathsChangedNotificationHandler(std::shared_ptr<OVListenersDispatcher> listenersDispatcher,
                                                std::function<std::string()> driveUUID);
    // An operation for this drive's notifications; nothing for another drive's or without a drive id.
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override;

private:
    const std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
    const std::function<std::string()> m_driveUUID;
};

// "offline_unsubscribePath" {"driveId", "paths"}: the drive's subscriptions of those paths end.
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

// Supplies the method name, the failure text and the actual change to the shared paths-change
// handler, which calls back into change with the service, the paths and the drive.
class DKOfflineServiceUnsubscribePathHandler final : public DKOfflineServicePathsChangeHandler {
public:
    // data() carries no length, so the event name must be null-terminated.
    static constexpr const char* kMethodName = OVOfflineEvent::unsubscribePath.data();

    DKOfflineServiceUnsubscribePathHandler(std::weak_ptr<DKOfflineService> service, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
        : DKOfflineServicePathsChangeHandler(kMethodName, std::move(service), std::move(connectionMonitor), "Unsubscribe paths failed")
    {
    }

private:
    bool change(DKOfflineService& service, const std::vector<std::string>& paths, const std::string& driveId) override
    {
        return service.unsubscribePaths(paths, driveId);
    }
};

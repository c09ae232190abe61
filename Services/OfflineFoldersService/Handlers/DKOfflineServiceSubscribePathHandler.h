// "offline_subscribePaths" {"driveId", "paths"}: the paths become subscriptions of the drive (kept offline).
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

// Fills in the shared path-change flow with the service call that adds subscriptions. It keeps no
// state of its own: the service reference, the connection monitor and the failure text all live in
// the base classes.
class DKOfflineServiceSubscribePathHandler final : public DKOfflineServicePathsChangeHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::subscribePaths.data();

    DKOfflineServiceSubscribePathHandler(std::weak_ptr<DKOfflineService> service, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
        : DKOfflineServicePathsChangeHandler(kMethodName, std::move(service), std::move(connectionMonitor), "Adding paths to subscribed failed")
    {
    }

private:
    bool change(DKOfflineService& service, const std::vector<std::string>& paths, const std::string& driveId) override
    {
        return service.subscribePaths(paths, driveId);
    }
};

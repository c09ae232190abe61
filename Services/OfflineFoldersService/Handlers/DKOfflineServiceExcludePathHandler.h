// "offline_excludePath" {"driveId", "paths"}: the sub-paths of a subscription are left out of it.
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

// Supplies the method name, the failure text and the service call for leaving paths out. The base
// class's final replyTo owns the flow around them, so change() is the one step that differs from
// the include and subscribe handlers.
class DKOfflineServiceExcludePathHandler final : public DKOfflineServicePathsChangeHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::excludePath.data();

    DKOfflineServiceExcludePathHandler(std::weak_ptr<DKOfflineService> service, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
        : DKOfflineServicePathsChangeHandler(kMethodName, std::move(service), std::move(connectionMonitor), "Adding paths to exclude failed")
    {
    }

private:
    bool change(DKOfflineService& service, const std::vector<std::string>& paths, const std::string& driveId) override
    {
        return service.excludePaths(paths, driveId);
    }
};

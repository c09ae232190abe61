// "offline_includePaths" {"driveId", "paths"}: excluded sub-paths of a subscription are kept offline again.
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

// Fills in the shared path-change flow with the service call that reverses an exclusion. The base
// class decides whether change() is reached at all.
class DKOfflineServiceIncludePathHandler final : public DKOfflineServicePathsChangeHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::includePaths.data();

    DKOfflineServiceIncludePathHandler(std::weak_ptr<DKOfflineService> service, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
        : DKOfflineServicePathsChangeHandler(kMethodName, std::move(service), std::move(connectionMonitor), "Adding paths to include failed")
    {
    }

private:
    // The returned flag is how the base learns that the paths were not taken and the failure text
    // applies, so it must be passed on unchanged.
    bool change(DKOfflineService& service, const std::vector<std::string>& paths, const std::string& driveId) override
    {
        return service.includePaths(paths, driveId);
    }
};

// "offline_loadAllSyncedPaths" {"driveId"}: the drive's sync-path statuses as {"status": "ok", "driveId",
// "subscribedPaths": [{"path", "status"}...]}, or {"driveId", "status": "no data"} when it has none.
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

class DKOfflineServiceLoadAllSyncedPathsHandler final : public DKOfflineServiceCallHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::loadAllSyncedPaths.data();

    explicit DKOfflineServiceLoadAllSyncedPathsHandler(std::weak_ptr<DKOfflineService> service)
        : DKOfflineServiceCallHandler(kMethodName, std::move(service))
    {
    }

private:
    nlohmann::json replyTo(const std::shared_ptr<DKOfflineService>& service, const nlohmann::json& params) override
    {
        auto driveId = textOf(params, "driveId");
        auto list = service ? dictionariesWithPaths(service->pathStatusesForDriveID(driveId)) : nlohmann::json::array();
        if (list.empty())
            return {{"driveId", driveId}, {"status", "no data"}};
        return {{"status", "ok"}, {"driveId", driveId}, {"subscribedPaths", list}};
    }
};

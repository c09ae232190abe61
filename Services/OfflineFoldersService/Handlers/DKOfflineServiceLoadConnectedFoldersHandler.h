// "offline_loadConnectedFolders" {"driveId"}: {"status": "ok", "driveId", "connectedFolders": [...]}, every
// connected folder of the drive that has a local path.
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

// Answers from the service's current list of connected folders, turning each kept one into its
// dictionary form. The reply has the same shape when the service is gone or the drive has no
// folders, so a caller can't tell these cases apart.
class DKOfflineServiceLoadConnectedFoldersHandler final : public DKOfflineServiceCallHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::loadConnectedFolders.data();

    explicit DKOfflineServiceLoadConnectedFoldersHandler(std::weak_ptr<DKOfflineService> service)
        : DKOfflineServiceCallHandler(kMethodName, std::move(service))
    {
    }

private:
    nlohmann::json replyTo(const std::shared_ptr<DKOfflineService>& service, const nlohmann::json& params) override
    {
        auto driveId = textOf(params, "driveId");
        // Starting from an explicit array makes an empty result [] in the reply; a default json
        // value would be null.
        auto list = nlohmann::json::array();
        if (service)
            for (const auto& folder : service->connectedFoldersForDriveID(driveId))
                if (!folder.localPath().empty())
                    list.push_back(folder.toDictionary());
        return {{"status", "ok"}, {"driveId", driveId}, {"connectedFolders", list}};
    }
};

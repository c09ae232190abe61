// "path_deleted" {"drive_id", "path"}: the sync-path statuses at and under the path are dropped.
#pragma once

#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

// Passes a deletion seen by the sync engine to the service as a single call. The name is ignored
// because just one is accepted, and the result is a success whatever the service found to drop.
class DKOfflineServicePathDeletedNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override { return {"path_deleted"}; }

private:
    Status handleWithService(DKOfflineService& service, const std::string&, const nlohmann::json& params) override
    {
        service.deleteSyncPath(SubscribedPath::subscribedPathWithPath(textOf(params, "path")), textOf(params, "drive_id"));
        return {};
    }
};

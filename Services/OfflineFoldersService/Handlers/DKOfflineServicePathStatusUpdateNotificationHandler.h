// "path_status_update" {"drive_id", "location_id", "paths": {path: code}}: the statuses reach the service
// and the transfers still to go and done are fired on the event bus.
#pragma once

#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

class DKOfflineServicePathStatusUpdateNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override { return {"path_status_update"}; }

    // The statuses of "paths" (path -> code): the low two bits 2 synced (4), 1 pending (5), 0 skipped (6)
    // or failed (7, bit 0x8 set); 3 is no status.
    struct PathStatuses {
        std::vector<SubscribedPath> statuses;
        std::vector<OfflineTransferProgress> pending;
        std::vector<OfflineTransferProgress> finished;
        std::vector<std::string> invalid;
    };
    static PathStatuses decodePathStatuses(const nlohmann::json& paths, std::int64_t locationId);

private:
    Status handleWithService(DKOfflineService& service, const std::string& name, const nlohmann::json& params) override;
};

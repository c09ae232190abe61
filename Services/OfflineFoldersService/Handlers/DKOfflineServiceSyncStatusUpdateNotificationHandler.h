// "sync_status_update" and "sync_progress_update" (the same report of a batch still under way): failures
// are logged and told to the user, a finished batch's paths are merged, and the summary is fired on the
// event bus. Fails when the report does not parse.
#pragma once

#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

class OfflineServiceSyncStatusPayload;

class DKOfflineServiceSyncStatusUpdateNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override { return {"sync_status_update", "sync_progress_update"}; }

    // The summary of a sync report: error code, whether it ended, transfers (uploads first).
    static DKOfflineServiceSyncOperationStatus operationStatus(const OfflineServiceSyncStatusPayload& payload);

private:
    Status handleWithService(DKOfflineService& service, const std::string& name, const nlohmann::json& params) override;
};

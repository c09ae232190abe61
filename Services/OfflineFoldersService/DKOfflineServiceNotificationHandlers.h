// The sync engine's notifications about offline folders, as one table of name -> handler registered on the
// offline service: subscription and exclusion changes, path statuses, moves and deletions, connected-folder
// registrations, ignored paths, moved unsynced content and the progress and end of a sync batch.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"

class OfflineServiceSyncStatusPayload;

// Stateless; the handlers hold the service weakly.
class DKOfflineServiceNotificationHandlers {
public:
    DKOfflineServiceNotificationHandlers() = delete;

    static void registerAll(const std::shared_ptr<DKOfflineService>& service);

    // The statuses of "path_status_update"'s "paths" (path -> code): the low two bits 2 synced (4), 1
    // pending (5), 0 skipped (6) or failed (7, bit 0x8 set); 3 is no status.
    struct PathStatuses {
        std::vector<SubscribedPath> statuses;
        std::vector<OfflineTransferProgress> pending;
        std::vector<OfflineTransferProgress> finished;
        std::vector<std::string> invalid;
    };
    static PathStatuses decodePathStatuses(const nlohmann::json& paths, std::int64_t locationId);
    // The summary of a sync report: error code, whether it ended, transfers (uploads first).
    static DKOfflineServiceSyncOperationStatus operationStatus(const OfflineServiceSyncStatusPayload& payload);
};

// One report of the sync engine on one sync batch of one drive: what is still to transfer, the transfers
// under way and, once the batch has ended, its result and the subscribed paths after it. The params of the
// engine notifications "sync_status_update" and "sync_progress_update".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Services/DesktopSync/Payloads/OfflineServiceSyncStatus.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSubscribedPathsPayload.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncTransferPayload.h"

// Immutable; made only by decoding.
class OfflineServiceSyncStatusPayload {
public:
    // "batch_id" and "drive_id" are required; "upload", "download", "path_info" and "end_of_sync_message"
    // are optional, and a member of the wrong type inside them fails the payload. The error is the
    // decoder's own.
    static Expected<OfflineServiceSyncStatusPayload> payloadFromParams(const nlohmann::json& params);

    const std::string& driveId() const { return m_driveId; }
    std::int64_t batchId() const { return m_batchId; }
    std::int64_t remainingBytesToDownload() const { return m_remainingBytesToDownload; }
    std::int64_t remainingBytesToUpload() const { return m_remainingBytesToUpload; }
    std::int64_t remainingUploads() const { return m_remainingUploads; }
    std::int64_t remainingDownloads() const { return m_remainingDownloads; }
    const std::vector<OfflineServiceSyncTransferPayload>& uploadingPayloads() const { return m_uploadingPayloads; }
    const std::vector<OfflineServiceSyncTransferPayload>& downloadingPayloads() const { return m_downloadingPayloads; }
    OfflineServiceSyncStatus status() const { return m_status; }
    const OfflineServiceSubscribedPathsPayload& pathsPayload() const { return m_pathsPayload; }
    // The batch has ended when the report carries a result.
    bool isFinished() const { return m_status != OfflineServiceSyncStatus::not_completed; }

private:
    OfflineServiceSyncStatusPayload() = default;

    std::string m_driveId;
    std::int64_t m_batchId = 0;
    std::int64_t m_remainingBytesToDownload = 0;
    std::int64_t m_remainingBytesToUpload = 0;
    std::int64_t m_remainingUploads = 0;
    std::int64_t m_remainingDownloads = 0;
    std::vector<OfflineServiceSyncTransferPayload> m_uploadingPayloads;
    std::vector<OfflineServiceSyncTransferPayload> m_downloadingPayloads;
    OfflineServiceSyncStatus m_status = OfflineServiceSyncStatus::not_completed;
    OfflineServiceSubscribedPathsPayload m_pathsPayload = OfflineServiceSubscribedPathsPayload::empty();
};

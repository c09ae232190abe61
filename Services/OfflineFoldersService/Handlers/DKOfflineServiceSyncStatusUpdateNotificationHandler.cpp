// The sync engine's report on a sync batch.
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceSyncStatusUpdateNotificationHandler.h"

#include <map>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncStatusPayload.h"

// Turns a report from the sync engine into effects on the offline service. The handler parses the
// params first, so a report that does not parse changes nothing, then has operationStatus condense
// the payload into the summary for listeners. The payload itself still drives the log line, the
// user notices and the merge of a finished batch's paths; the summary is fired last.
// operationStatus depends only on the payload and the clock, and its byte count joins both
// directions: 300 left to upload and 200 to download give 500.
DKOfflineServiceSyncOperationStatus DKOfflineServiceSyncStatusUpdateNotificationHandler::operationStatus(
    const OfflineServiceSyncStatusPayload& payload)
{
    DKOfflineServiceSyncOperationStatus status;
    status.driveId = payload.driveId();
    status.batchId = payload.batchId();
    status.remainingUploads = payload.remainingUploads();
    status.remainingDownloads = payload.remainingDownloads();
    status.remainingBytes = payload.remainingBytesToUpload() + payload.remainingBytesToDownload();
    // Read once, so all transfers of one report carry the same time.
    auto now = std::chrono::system_clock::now();
    for (const auto& transfer : payload.uploadingPayloads())
        status.transfersInProgress.push_back({transfer.path(), transfer.bytesSent(), transfer.bytesToSend(), now, transfer.locationId(), 1, true});
    for (const auto& transfer : payload.downloadingPayloads())
        status.transfersInProgress.push_back({transfer.path(), transfer.bytesSent(), transfer.bytesToSend(), now, transfer.locationId(), 0, true});
    status.isFinished = payload.isFinished();
    // A status without a case leaves the error as the summary was created with. A new failure
    // status needs a case here and a line in the map of handleWithService.
    switch (payload.status()) {
    case OfflineServiceSyncStatus::no_snapshot: status.error = SyncError::missingSnapshot; break;
    case OfflineServiceSyncStatus::insufficient_disk_space: status.error = SyncError::insufficientSpace; break;
    case OfflineServiceSyncStatus::low_disk_space: status.error = SyncError::lowDiskSpace; break;
    case OfflineServiceSyncStatus::certificate_error: status.error = SyncError::invalidCertificate; break;
    case OfflineServiceSyncStatus::too_many_files: status.error = SyncError::filesLimit; break;
    default: break;
    }
    return status;
}

Status DKOfflineServiceSyncStatusUpdateNotificationHandler::handleWithService(DKOfflineService& service, const std::string&,
                                                                             const nlohmann::json& params)
{
    auto payload = TRY(OfflineServiceSyncStatusPayload::payloadFromParams(params));
    auto status = operationStatus(payload);
    static const std::map<OfflineServiceSyncStatus, const char*> kFailureLines = {
        {OfflineServiceSyncStatus::no_snapshot, "[DS] Sync operation failed due to missing snapshot"},
        {OfflineServiceSyncStatus::insufficient_disk_space, "[DS] Sync operation failed due to insufficient space"},
        {OfflineServiceSyncStatus::low_disk_space, "[DS] Sync operation failed due to low disk space"},
        {OfflineServiceSyncStatus::certificate_error, "[DS] Sync operation failed due to invalid SSL certificate"},
        {OfflineServiceSyncStatus::too_many_files, "[DS] Sync operation failed due to files limit"}};
    if (auto line = kFailureLines.find(payload.status()); line != kFailureLines.end())
        service.logger()->error(line->second);
    if (payload.status() == OfflineServiceSyncStatus::no_snapshot)
        service.notifyNoSnapshotError();
    // Both disk statuses lead to the same call; the payload goes along, so the two can still be
    // told apart there.
    if (payload.status() == OfflineServiceSyncStatus::insufficient_disk_space
        || payload.status() == OfflineServiceSyncStatus::low_disk_space)
        service.notifyDiskSpaceError(payload);
    // Looks at isFinished alone: a finished batch that also reports a failure still has its paths
    // merged.
    if (payload.isFinished()) {
        service.updateSubscribedPathsWithPaths(payload.pathsPayload().paths(), payload.driveId());
        service.notifyStashedPaths(payload.pathsPayload().paths(), payload.driveId());
    }
    // The summary is moved into the event, so it must not be read after this point. Without a
    // dispatcher it is dropped.
    if (service.listenersDispatcher())
        service.listenersDispatcher()->fireEvent(std::make_shared<DKOfflineServiceSyncOperationStatusEvent>(std::move(status)));
    // Success means that the report was handled, even when the sync it tells of failed.
    return {};
}

// The sync-engine notification handlers.
#include "Services/OfflineFoldersService/DKOfflineServiceNotificationHandlers.h"

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncStatusPayload.h"

namespace {
using Weak = std::weak_ptr<DKOfflineService>;

std::string textOf(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flagOf(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    return found != params.end() && found->is_boolean() && found->get<bool>();
}

std::optional<std::string> optionalPath(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    if (found == params.end() || !found->is_string())
        return std::nullopt;
    return SubscribedPath::normalizedPath(found->get<std::string>());
}

// Every handler below: the service's work when the service is still there.
DKOfflineService::NotificationHandler with(Weak weak, std::function<Status(DKOfflineService&, const nlohmann::json&)> work)
{
    return [weak, work = std::move(work)](const nlohmann::json& params) -> Status {
        auto service = weak.lock();
        if (!service)
            return {};
        return work(*service, params);
    };
}
}

DKOfflineServiceNotificationHandlers::PathStatuses DKOfflineServiceNotificationHandlers::decodePathStatuses(
    const nlohmann::json& paths, std::int64_t locationId)
{
    PathStatuses decoded;
    if (!paths.is_object())
        return decoded;
    auto now = std::chrono::system_clock::now();
    for (const auto& [path, value] : paths.items()) {
        std::int64_t code = value.is_number_integer() ? value.get<std::int64_t>() : 3;
        OfflineTransferProgress record{path, 0, 0, now, locationId, 1, false};
        std::optional<SubscribedPathStatus> status;
        switch (code & 3) {
        case 2: status = SubscribedPathStatus::itemSynced; break;
        case 1: status = SubscribedPathStatus::itemSyncing; break;
        case 0: status = (code & 8) ? SubscribedPathStatus::itemFailed : SubscribedPathStatus::itemSkipped; break;
        default: break;
        }
        record.started = status && *status != SubscribedPathStatus::itemSyncing;
        if (status)
            decoded.statuses.push_back(SubscribedPath::subscribedPathWithPath(path, *status));
        else
            decoded.invalid.push_back(path);
        (record.started ? decoded.finished : decoded.pending).push_back(std::move(record));
    }
    return decoded;
}

DKOfflineServiceSyncOperationStatus DKOfflineServiceNotificationHandlers::operationStatus(
    const OfflineServiceSyncStatusPayload& payload)
{
    DKOfflineServiceSyncOperationStatus status;
    status.driveId = payload.driveId();
    status.batchId = payload.batchId();
    status.remainingUploads = payload.remainingUploads();
    status.remainingDownloads = payload.remainingDownloads();
    status.remainingBytes = payload.remainingBytesToUpload() + payload.remainingBytesToDownload();
    auto now = std::chrono::system_clock::now();
    for (const auto& transfer : payload.uploadingPayloads())
        status.transfersInProgress.push_back({transfer.path(), transfer.bytesSent(), transfer.bytesToSend(), now, transfer.locationId(), 1, true});
    for (const auto& transfer : payload.downloadingPayloads())
        status.transfersInProgress.push_back({transfer.path(), transfer.bytesSent(), transfer.bytesToSend(), now, transfer.locationId(), 0, true});
    status.isFinished = payload.isFinished();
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

void DKOfflineServiceNotificationHandlers::registerAll(const std::shared_ptr<DKOfflineService>& service)
{
    Weak weak = service;
    service->registerNotificationHandler("sync_status_update", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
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
        if (payload.status() == OfflineServiceSyncStatus::insufficient_disk_space
            || payload.status() == OfflineServiceSyncStatus::low_disk_space)
            service.notifyDiskSpaceError(payload);
        if (payload.isFinished()) {
            service.updateSubscribedPathsWithPaths(payload.pathsPayload().paths(), payload.driveId());
            service.notifyStashedPaths(payload.pathsPayload().paths(), payload.driveId());
        }
        if (service.listenersDispatcher())
            service.listenersDispatcher()->fireEvent(std::make_shared<DKOfflineServiceSyncOperationStatusEvent>(std::move(status)));
        return {};
    }));
    // The progress report is the same report of a batch still under way.
    service->registerNotificationHandler("sync_progress_update", [weak](const nlohmann::json& params) -> Status {
        auto service = weak.lock();
        return service ? service->handleNotification("sync_status_update", params) : Status{};
    });
    service->registerNotificationHandler("path_status_update", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
        auto driveId = textOf(params, "drive_id");
        std::int64_t location = params.contains("location_id") && params["location_id"].is_number_integer()
                                    ? params["location_id"].get<std::int64_t>()
                                    : 0;
        auto decoded = decodePathStatuses(params.value("paths", nlohmann::json::object()), location);
        for (const auto& path : decoded.invalid)
            service.logger()->warning("Incorrect sync path status skipped", {{"path", path}});
        service.handleSyncPathStatuses(decoded.statuses, driveId);
        if (service.listenersDispatcher())
            service.listenersDispatcher()->fireEvent(std::make_shared<DKOfflineServicePendingUploadsEvent>(
                driveId, std::move(decoded.pending), std::move(decoded.finished)));
        return {};
    }));
    auto subscriptionChanged = with(weak, [](DKOfflineService& service, const nlohmann::json&) -> Status {
        service.reloadData();
        return {};
    });
    service->registerNotificationHandler("subscription_changed", subscriptionChanged);
    service->registerNotificationHandler("exclusion_changed", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
        service.populateExclusionChange(optionalPath(params, "source"), optionalPath(params, "target"), textOf(params, "drive_id"));
        service.reloadData();
        return {};
    }));
    service->registerNotificationHandler("unsynced_content_moved", with(weak, [](DKOfflineService& service, const nlohmann::json&) -> Status {
        service.notifications()->showUnsyncedContentMoved();
        return {};
    }));
    service->registerNotificationHandler("connected_folder_registered", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
        service.notifications()->showConnectedFolderRegistered(flagOf(params, "connected_folders_unregistered"));
        service.reloadConnectedFolders();
        return {};
    }));
    service->registerNotificationHandler("connected_folder_unregistered", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
        service.notifications()->showConnectedFolderUnregistered(flagOf(params, "cloud_folder_deleted"));
        service.reloadConnectedFolders();
        return {};
    }));
    service->registerNotificationHandler("paths_ignored", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
        if (service.listenersDispatcher())
            service.listenersDispatcher()->fireEvent(std::make_shared<DKOfflineServicePathsIgnoredEvent>(
                textOf(params, "drive_id"), params.value("paths", nlohmann::json())));
        return {};
    }));
    service->registerNotificationHandler("path_moved", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
        service.movePathFromSource(SubscribedPath::subscribedPathWithPath(textOf(params, "source")),
                                   SubscribedPath::subscribedPathWithPath(textOf(params, "target")), textOf(params, "drive_id"));
        return {};
    }));
    service->registerNotificationHandler("path_deleted", with(weak, [](DKOfflineService& service, const nlohmann::json& params) -> Status {
        service.deleteSyncPath(SubscribedPath::subscribedPathWithPath(textOf(params, "path")), textOf(params, "drive_id"));
        return {};
    }));
}

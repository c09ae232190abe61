// The offline service's path subscription commands: subscribe, restore, unsubscribe, include, exclude and
// unsubscribe everything, the held-back paths of a finished batch and the notices of a failed batch. A
// command the engine accepts tells the user, marks the paths locally and runs the merge.
#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/Payloads/DesktopSyncBatchStatus.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncStatusPayload.h"

namespace {
std::string joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (const auto& path : paths)
        text += (text.empty() ? "" : ", ") + path;
    return text;
}

Error commandError(const std::optional<Error>& error)
{
    return error ? *error : Error::make(DKDesktopSyncManager::kErrorDomain, -1, "Unknown error occurred");
}
}

bool DKOfflineService::subscribePaths(const std::vector<std::string>& paths, const std::string& driveId, bool restore,
                                      Completion completion)
{
    logger()->info("Subscribe paths for offline access: " + joined(paths));
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->subscribePaths(
        paths, driveId, restore,
        [weak, paths, driveId, restore, completion](const std::optional<nlohmann::json>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_notifications->showSubscribedPathNotification(paths.size());
            self->markPaths(paths, driveId, restore ? SubscribedPathStatus::stashResolved : SubscribedPathStatus::pending,
                            true);
            self->complete(completion, {});
        },
        [weak, paths, driveId, completion](const std::optional<Error>& error, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logger()->error("Cannot subscribe paths", {{"path", paths}, {"driveId", driveId}, {"error", commandError(error).message}});
            self->complete(completion, makeUnexpected(commandError(error)));
        });
    return true;
}

std::vector<std::string> DKOfflineService::pathsWithoutOpenedFiles(const std::vector<std::string>& paths,
                                                                   const std::string& driveId)
{
    auto kept = paths;
    for (const auto& path : paths)
        if (isAnyFileOpenedForDrive(driveId, path))
            std::erase(kept, path);
    if (kept.size() < paths.size())
        m_notifications->showCanNotUnsubscribeAlert();
    return kept;
}

bool DKOfflineService::unsubscribePaths(const std::vector<std::string>& paths, const std::string& driveId,
                                        Completion completion)
{
    auto kept = pathsWithoutOpenedFiles(paths, driveId);
    if (kept.empty())
        return false;
    logger()->info("Remove paths from offline access: " + joined(kept) + ", " + joined(paths));
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->unsubscribePaths(
        kept, driveId,
        [weak, kept, driveId, completion](const std::optional<nlohmann::json>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_notifications->showUnsubscribedPathNotification(kept.size());
            self->markPaths(kept, driveId, SubscribedPathStatus::unsubscribing, false);
            self->complete(completion, {});
        },
        [weak, kept, driveId, completion](const std::optional<Error>& error, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logger()->error("Cannot unsubscribe paths", {{"path", kept}, {"driveId", driveId}, {"error", commandError(error).message}});
            self->complete(completion, makeUnexpected(commandError(error)));
        });
    return true;
}

bool DKOfflineService::unsubscribePathsOutsideCloudStartPath(const std::vector<std::string>& paths,
                                                             const std::string& driveId)
{
    if (paths.empty())
        return false;
    logger()->info("Remove paths which are outside of mounting point from offline access: " + joined(paths));
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->unsubscribePaths(
        paths, driveId,
        [weak, paths, driveId](const std::optional<nlohmann::json>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_notifications->showNotificationFolderWillBeNoLongerSynced(paths.size());
            self->markPaths(paths, driveId, SubscribedPathStatus::unsubscribing, false);
        },
        [weak, paths, driveId](const std::optional<Error>& error, const auto&) {
            if (auto self = weak.lock())
                self->logger()->error("Cannot unsubscribe paths", {{"path", paths}, {"driveId", driveId}, {"error", commandError(error).message}});
        });
    return true;
}

bool DKOfflineService::includePaths(const std::vector<std::string>& paths, const std::string& driveId,
                                    Completion completion)
{
    logger()->info("Include path for offline access: " + joined(paths));
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->includePaths(
        paths, driveId,
        [weak, paths, driveId, completion](const std::optional<nlohmann::json>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_notifications->showSubscribedPathNotification(paths.size());
            self->markPaths(paths, driveId, SubscribedPathStatus::pending, true);
            self->complete(completion, {});
        },
        [weak, paths, driveId, completion](const std::optional<Error>& error, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logger()->error("Cannot include paths", {{"path", paths}, {"driveId", driveId}, {"error", commandError(error).message}});
            self->complete(completion, makeUnexpected(commandError(error)));
        });
    return true;
}

bool DKOfflineService::excludePaths(const std::vector<std::string>& paths, const std::string& driveId,
                                    Completion completion)
{
    auto kept = pathsWithoutOpenedFiles(paths, driveId);
    if (kept.empty())
        return false;
    logger()->info("Exclude paths for offline access: " + joined(kept) + ", " + joined(paths));
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->excludePaths(
        kept, driveId,
        [weak, kept, driveId, completion](const std::optional<nlohmann::json>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_notifications->showUnsubscribedPathNotification(kept.size());
            self->markPaths(kept, driveId, SubscribedPathStatus::excluded, false);
            self->complete(completion, {});
        },
        [weak, kept, driveId, completion](const std::optional<Error>& error, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logger()->error("Cannot exclude paths", {{"path", kept}, {"driveId", driveId}, {"error", commandError(error).message}});
            self->complete(completion, makeUnexpected(commandError(error)));
        });
    return true;
}

bool DKOfflineService::unsubscribeAllForDriveId(const std::string& driveId, Completion completion)
{
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->unsubscribeAllPathsDriveId(
        driveId,
        [weak, driveId, completion](const std::optional<nlohmann::json>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->fetchSubscribedPathsForDriveID(driveId);
            self->complete(completion, {});
        },
        [weak, driveId, completion](const std::optional<Error>& error, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logger()->error("Cannot unsubscribe all paths", {{"driveId", driveId}, {"error", commandError(error).message}});
            self->complete(completion, makeUnexpected(commandError(error)));
        });
    return true;
}

void DKOfflineService::notifyStashedPaths(const std::vector<SubscribedPath>& paths, const std::string& driveId)
{
    std::vector<std::string> heldBack;
    for (const auto& entry : paths)
        if (entry.status() == SubscribedPathStatus::stashed)
            heldBack.push_back(entry.path());
    if (heldBack.empty())
        return;
    // No sync-size limit is configured for any drive yet: every held-back path that is still held back
    // in the stored list is restored.
    auto stillHeld = stashedPathsForDriveID(driveId);
    std::vector<std::string> restore;
    for (const auto& path : heldBack)
        if (std::find(stillHeld.begin(), stillHeld.end(), path) != stillHeld.end())
            restore.push_back(path);
    if (restore.empty())
        return;
    markPaths(restore, driveId, SubscribedPathStatus::stashResolved, true);
    subscribePaths(restore, driveId, true);
}

void DKOfflineService::notifyNoSnapshotError()
{
    m_notifications->showNotificationNoSnapshot();
}

void DKOfflineService::notifyDiskSpaceError(const OfflineServiceSyncStatusPayload& payload)
{
    auto driveId = payload.driveId();
    auto batchId = payload.batchId();
    auto status = payload.status();
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->fetchBatchStatusForDriveId(
        driveId, batchId,
        [weak, driveId, batchId, status](const std::optional<nlohmann::json>& result) {
            auto self = weak.lock();
            if (!self)
                return;
            auto data = result.value_or(nlohmann::json::object());
            self->logger()->debug("Got batch status", {{"data", data}});
            auto parsed = DesktopSyncBatchStatus::statusWithParams(data);
            if (!parsed) {
                self->logger()->error("Cannot parse batch status",
                                      {{"driveId", driveId}, {"batchId", batchId}, {"error", parsed.error().message}});
                return;
            }
            if (parsed->header.batchId != batchId || parsed->header.syncStatus != status) {
                self->logger()->debug("Batch state has changed", {{"data", data}});
                return;
            }
            if (status == OfflineServiceSyncStatus::insufficient_disk_space && parsed->insufficientDiskSpaceDetails)
                self->m_notifications->showNotificationNotEnoughDiskSpace(
                    parsed->insufficientDiskSpaceDetails->spaceToResumeSync().value_or(0));
            else if (status == OfflineServiceSyncStatus::low_disk_space && parsed->lowDiskSpaceDetails)
                self->m_notifications->showNotificationLowDiskSpace(parsed->lowDiskSpaceDetails->threshold,
                                                                    parsed->lowDiskSpaceDetails->minSpaceToResumeSync().value_or(0));
        },
        [weak, driveId, batchId](const std::optional<Error>& error, const auto&) {
            if (auto self = weak.lock())
                self->logger()->error("Cannot load batch status",
                                      {{"driveId", driveId}, {"batchId", batchId}, {"error", commandError(error).message}});
        });
}

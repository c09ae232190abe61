#include "App/Recents/AppRecentsSources.h"

#include <unordered_set>

AppRecentsSources::AppRecentsSources(std::shared_ptr<DKDrivesService> drivesService,
                                     std::shared_ptr<DKUploadService> uploadService)
    : m_drivesService(std::move(drivesService)), m_uploadService(std::move(uploadService))
{
}

std::vector<std::shared_ptr<const Drive>> AppRecentsSources::loadedDrives() const
{
    std::vector<std::shared_ptr<const Drive>> drives;
    if (!m_drivesService)
        return drives;
    for (const auto& [id, drive] : m_drivesService->loadedDrives())
        if (drive)
            drives.push_back(drive);
    return drives;
}

bool AppRecentsSources::hasPendingDrives() const
{
    return m_drivesService && !m_drivesService->loadedPendingDrives().empty();
}

bool AppRecentsSources::isAnyDriveMounted() const
{
    return m_drivesService && m_drivesService->isAnyDriveMounted();
}

bool AppRecentsSources::isDriveMounted(const std::string& driveId) const
{
    return m_drivesService && m_drivesService->isDriveMounted(driveId);
}

std::vector<RecentUploadRecord> AppRecentsSources::recentlyUploaded(const std::string& driveId) const
{
    std::vector<RecentUploadRecord> records;
    if (!m_uploadService)
        return records;
    for (const auto& result : m_uploadService->recentlyUploadedForDriveId(driveId))
        if (result.succesfull())
            records.push_back({result.path(), result.entryId(), result.timestamp(), -1});
    return records;
}

std::vector<RecentUploadRecord> AppRecentsSources::syncRecentlyUploaded(const std::string&) const
{
    return {};
}

std::vector<RecentsEntry> AppRecentsSources::scheduledUploads(const std::shared_ptr<const Drive>& drive) const
{
    std::vector<RecentsEntry> entries;
    if (!m_uploadService || !drive)
        return entries;
    std::unordered_set<RecentsEntry> seen;
    for (const auto& upload : m_uploadService->scheduledUploadsForDriveId(drive->driveUUID)) {
        auto entry = upload.started()
                         ? RecentsEntry::transferingFile(upload.path(), std::nullopt, upload.timestamp(), TransferOrigin::online(),
                                                         upload.bytesTransfered(), upload.bytesToTransfer(), drive)
                         : RecentsEntry::pendingFile(upload.path(), std::nullopt, upload.timestamp(), TransferOrigin::online(), drive);
        if (seen.insert(entry).second)
            entries.push_back(std::move(entry));
    }
    return entries;
}

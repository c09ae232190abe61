/*
 * Collects a drive's uploads from two lists of the same source and keeps those inside the time
 * window. The lists are appended one after the other without sorting or merging, so a file present
 * in both gives two entries.
 */
#include "Components/Recents/RecentlyUploadedFilesProvider.h"

RecentlyUploadedFilesProvider::RecentlyUploadedFilesProvider(std::shared_ptr<RecentUploadsSource> syncService,
                                                             std::chrono::duration<double> maxTimeInterval,
                                                             std::function<Clock::time_point()> currentDate)
    : m_syncService(std::move(syncService)),
      m_maxTimeInterval(maxTimeInterval),
      m_currentDate(currentDate ? std::move(currentDate) : [] { return Clock::now(); })
{
}

std::vector<RecentsEntry> RecentlyUploadedFilesProvider::recentlyUploaded(const std::shared_ptr<const Drive>& drive) const
{
    std::vector<RecentsEntry> entries;
    if (!m_syncService || !drive)
        return entries;
    // Computed once, so both lists are measured against the same moment. With a window of 7 days
    // and now at day 10, the cut-off is day 3, and an upload at exactly that time is left out.
    const auto cutOff = m_currentDate() - std::chrono::duration_cast<Clock::duration>(m_maxTimeInterval);
    for (const auto& record : m_syncService->recentlyUploaded(drive->driveUUID))
        if (record.timestamp > cutOff)
            entries.push_back(RecentsEntry::transferedFile(record.path, record.entryId, record.timestamp,
                                                           TransferOrigin::online(), drive));
    // These records are passed on without an entry id; their origin carries the location id
    // instead.
    for (const auto& record : m_syncService->syncRecentlyUploaded(drive->driveUUID))
        if (record.timestamp > cutOff)
            entries.push_back(RecentsEntry::transferedFile(record.path, std::nullopt, record.timestamp,
                                                           TransferOrigin::offlineWithLocationId(record.locationId), drive));
    return entries;
}

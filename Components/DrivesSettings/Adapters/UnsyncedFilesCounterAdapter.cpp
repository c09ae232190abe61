/*
 * Asks the sync-status service for a drive's count by the drive's identifier, and answers 0 when
 * there is no service to ask.
 */
#include "Components/DrivesSettings/Adapters/UnsyncedFilesCounterAdapter.h"

#include "Services/SyncStatusService/DKSyncStatusService.h"

UnsyncedFilesCounterAdapter::UnsyncedFilesCounterAdapter(std::shared_ptr<DKSyncStatusService> syncStatusService)
    : m_syncStatusService(std::move(syncStatusService))
{
}

std::int64_t UnsyncedFilesCounterAdapter::numberOfUnsyncedFiles(const Drive& drive)
{
    return m_syncStatusService ? m_syncStatusService->numberOfUnsyncedFiles(drive.driveID()) : 0;
}

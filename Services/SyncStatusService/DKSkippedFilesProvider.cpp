#include "Services/SyncStatusService/DKSkippedFilesProvider.h"

#include <algorithm>

#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/SyncStatusService/DKSyncStatusServiceEvents.h"
#include "Services/UploadService/DKUploadReasonCodes.h"

std::shared_ptr<DKSkippedFilesProvider> DKSkippedFilesProvider::create(std::shared_ptr<DKSyncStatusService> syncStatusService,
                                                                      std::shared_ptr<DKDrivesService> drivesService,
                                                                      std::shared_ptr<OVListenersDispatcher> listenersDispatcher)
{
    auto provider = std::shared_ptr<DKSkippedFilesProvider>(
        new DKSkippedFilesProvider(std::move(syncStatusService), std::move(drivesService), std::move(listenersDispatcher)));
    if (provider->m_listenersDispatcher) {
        provider->m_listenersDispatcher->addListener(provider, OVEventType::of<DKSyncStatusServiceStatusUpdatedEvent>());
        // A removed drive's skips leave the lists (a load reads the loaded drives only): a list open on
        // the screen follows at once, as it follows a new status.
        provider->m_listenersDispatcher->addListener(provider, OVEventType::of<DrivesServiceRemovedDriveEvent>());
    }
    return provider;
}

DKSkippedFilesProvider::DKSkippedFilesProvider(std::shared_ptr<DKSyncStatusService> syncStatusService,
                                               std::shared_ptr<DKDrivesService> drivesService,
                                               std::shared_ptr<OVListenersDispatcher> listenersDispatcher)
    : m_refreshNotifier(RefreshNotifier::create()),
      m_syncStatusService(std::move(syncStatusService)),
      m_drivesService(std::move(drivesService)),
      m_listenersDispatcher(std::move(listenersDispatcher))
{
}

void DKSkippedFilesProvider::load(const ResultsPage&, Completion completion)
{
    std::vector<SkippedFilesEntry> newEntries, earlier;
    auto drives = m_drivesService ? m_drivesService->loadedDrives() : DriveMap();
    if (m_syncStatusService) {
        for (const auto& [id, drive] : drives) {
            if (!drive)
                continue;
            auto statuses = m_syncStatusService->skippedStatusesForDrive(drive->driveID());
            auto place = [&](const DKUploadResult& failure, TransferOrigin origin) {
                SkippedFilesEntry entry{static_cast<int>(DKUploadReasonCodes::skipReasonForCode(failure.reason())), failure.path(),
                                        failure.originalTimestamp(), drive->driveID(), drive->driveName, origin};
                auto found = statuses.find(failure.path());
                auto status = found == statuses.end() ? DKSyncStatusService::kNew : found->second;
                if (status == DKSyncStatusService::kNew || status == DKSyncStatusService::kOpened)
                    newEntries.push_back(std::move(entry));
                else if (status == DKSyncStatusService::kViewed)
                    earlier.push_back(std::move(entry));
            };
            for (const auto& failure : m_syncStatusService->reportedUploadFailuresForDriveId(drive->driveID()))
                place(failure, TransferOrigin::online());
            for (const auto& failure : m_syncStatusService->syncFailuresForDriveId(drive->driveID()))
                place(failure, TransferOrigin::offlineWithLocationId(failure.locationId().value_or(0)));
        }
    }
    auto newestFirst = [](const SkippedFilesEntry& a, const SkippedFilesEntry& b) { return a.timestamp > b.timestamp; };
    std::stable_sort(newEntries.begin(), newEntries.end(), newestFirst);
    std::stable_sort(earlier.begin(), earlier.end(), newestFirst);
    if (completion)
        completion({std::move(newEntries), std::move(earlier)}, std::nullopt);
}

std::vector<SkippedFilesEntry> DKSkippedFilesProvider::skippedFilesForDrive(const Drive& drive)
{
    // The load completes before it returns: no wait is needed.
    std::vector<SkippedFilesEntry> found;
    load(ResultsPage{0, 0}, [&](Sections sections, std::optional<Error>) {
        for (auto& section : sections)
            for (auto& entry : section)
                if (entry.driveId == drive.driveID())
                    found.push_back(std::move(entry));
    });
    return found;
}

void DKSkippedFilesProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (std::dynamic_pointer_cast<const DKSyncStatusServiceStatusUpdatedEvent>(event) ||
        std::dynamic_pointer_cast<const DrivesServiceRemovedDriveEvent>(event))
        m_refreshNotifier->notify();
}

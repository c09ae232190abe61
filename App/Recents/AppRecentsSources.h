// The recents files provider's sources over the application's services: the drives service's loaded,
// pending and mounted drives, and the upload service's recent and scheduled uploads of each drive (the
// files written through the mounted drive, as its daemon reports them).
#pragma once

#include <memory>

#include "Components/Recents/RecentsSources.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/UploadService/DKUploadService.h"

// Thread-safe: all methods (the services are).
class AppRecentsSources final : public RecentsDrivesSource, public RecentUploadsSource, public ScheduledTransfersSource {
public:
    AppRecentsSources(std::shared_ptr<DKDrivesService> drivesService, std::shared_ptr<DKUploadService> uploadService);

    std::vector<std::shared_ptr<const Drive>> loadedDrives() const override;
    bool hasPendingDrives() const override;
    bool isAnyDriveMounted() const override;
    bool isDriveMounted(const std::string& driveId) const override;

    std::vector<RecentUploadRecord> recentlyUploaded(const std::string& driveId) const override;
    // The sync engine's recent uploads are not reported to the application yet: none.
    std::vector<RecentUploadRecord> syncRecentlyUploaded(const std::string& driveId) const override;

    // A started upload is in transfer with its byte counts, one not started yet is pending; both online.
    std::vector<RecentsEntry> scheduledUploads(const std::shared_ptr<const Drive>& drive) const override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKUploadService> m_uploadService;
};

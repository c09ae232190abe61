// The skipped-files screen's file system: an entry's drive is looked up in the drives service, its file
// opened or revealed in the drive's mounted volume as the recents list does it.
#pragma once

#include <memory>

#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Services/DrivesService/DKDrivesService.h"

// Thread-safe (stateless over the drives service). Called off the main queue.
class MountSkippedFilesFileSystemInteractor final : public SkippedFilesFileSystemInteractor {
public:
    explicit MountSkippedFilesFileSystemInteractor(std::shared_ptr<DKDrivesService> drivesService)
        : m_drivesService(std::move(drivesService))
    {
    }

    // False when the drive is unknown or not mounted, or the opener refused.
    bool openFile(const std::string& path, const std::string& driveId) override;
    bool showInFinder(const std::string& path, const std::string& driveId) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
};

#include "App/FinderActions/AppMountedDrivesSource.h"

#include "Services/DrivesService/DKDrivesService.h"

AppMountedDrivesSource::AppMountedDrivesSource(std::weak_ptr<DKDrivesService> drivesService)
    : m_drivesService(std::move(drivesService))
{
}

std::vector<std::shared_ptr<Drive>> AppMountedDrivesSource::mountedDrives() const
{
    std::vector<std::shared_ptr<Drive>> drives;
    auto service = m_drivesService.lock();
    if (!service)
        return drives;
    for (const auto& [uuid, drive] : service->loadedDrives())
        if (drive && service->isDriveMounted(drive->driveUUID))
            drives.push_back(drive);
    return drives;
}

std::vector<std::shared_ptr<Drive>> AppMountedDrivesSource::configuredDrives() const
{
    std::vector<std::shared_ptr<Drive>> drives;
    if (auto service = m_drivesService.lock())
        for (const auto& [uuid, drive] : service->loadedDrives())
            if (drive)
                drives.push_back(drive);
    return drives;
}

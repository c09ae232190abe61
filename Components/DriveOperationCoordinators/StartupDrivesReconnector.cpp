#include "Components/DriveOperationCoordinators/StartupDrivesReconnector.h"

#include <vector>

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Services/DrivesService/DKDrivesService.h"

void StartupDrivesReconnector::reconnect(const Parts& parts, std::function<void()> completion)
{
    if (parts.drivesService && parts.startPendingDriveLogin)
        for (const auto& [id, pendingDrive] : parts.drivesService->loadedPendingDrives())
            parts.startPendingDriveLogin(*pendingDrive);
    std::vector<std::shared_ptr<Drive>> toConnect;
    if (parts.drivesService && parts.connector && parts.preferences && parts.fuseReady)
        for (const auto& [uuid, drive] : parts.drivesService->loadedDrives())
            // A drive connecting already (one the user added while the application was starting) is
            // left to that connect: a second one would replace it and fail the addition.
            if (!drive->mountStatus && !parts.connector->isConnecting(drive->driveID()) &&
                parts.preferences->shouldReconnect(*drive))
                toConnect.push_back(drive);
    if (toConnect.empty()) {
        if (completion)
            completion();
        return;
    }
    auto remaining = std::make_shared<std::size_t>(toConnect.size());
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    for (const auto& drive : toConnect) {
        Logger::sharedLogger()->info("Reconnecting drive", {{"driveName", drive->driveName}});
        parts.connector->connect(drive, [remaining, done](bool success, std::shared_ptr<Drive> drive, std::optional<Error> error) {
            if (!success)
                Logger::sharedLogger()->error("Cannot reconnect drive",
                                              {{"driveName", drive ? drive->driveName : std::string()},
                                               {"error", error ? error->description() : std::string()}});
            // The connector answers on one queue: the count needs no lock.
            if (--*remaining != 0)
                return;
            if (auto finish = std::exchange(*done, nullptr))
                finish();
        });
    }
}

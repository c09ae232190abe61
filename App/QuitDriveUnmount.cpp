#include "App/QuitDriveUnmount.h"

#include <optional>
#include <vector>

#include "App/OrvaneApplication.h"
#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"

void QuitDriveUnmount::unmountDrivesAndTerminate(DKDrivesService& drivesService,
                                                 const std::shared_ptr<DKDriveConnector>& connector,
                                                 OrvaneApplication* application)
{
    std::vector<std::shared_ptr<Drive>> mounted;
    for (const auto& [uuid, drive] : drivesService.loadedDrives()) {
        if (drive->mountStatus || drivesService.isDriveMounted(uuid))
            mounted.push_back(drive);
    }
    // Answered once: by the last drive's answer, or by the time limit.
    struct Progress {
        std::size_t remaining;
        bool answered = false;
    };
    auto progress = std::make_shared<Progress>(Progress{mounted.size()});
    auto finish = [progress, application] {
        if (progress->answered)
            return;
        progress->answered = true;
        application->replyToApplicationShouldTerminate(true);
    };
    if (mounted.empty()) {
        DispatchQueue::main()->async(finish);
        return;
    }
    DispatchQueue::main()->after(kUnmountAtQuitLimit, [finish] {
        Logger::sharedLogger()->error("Drives did not unmount in time; the application ends anyway");
        finish();
    });
    for (const auto& drive : mounted) {
        // The drive stays chosen for reconnection at the next launch.
        connector->disconnect(drive, true, true, [progress, finish](bool success, std::shared_ptr<Drive> drive, std::optional<Error>) {
            if (!success)
                Logger::sharedLogger()->error("Cannot unmount drive", {{"driveName", drive ? drive->driveName : std::string()}});
            if (--progress->remaining == 0)
                finish();
        });
    }
}

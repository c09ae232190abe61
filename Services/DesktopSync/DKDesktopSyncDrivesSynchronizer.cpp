/*
 * Saves the loaded drives in one pass and joins their answers with a shared counter, which
 * schedules the completion after the last one. The answers may come in any order, and a failed
 * save counts down just like a successful one.
 */
#include "Services/DesktopSync/DKDesktopSyncDrivesSynchronizer.h"

#include <atomic>

#include "Common/Logger/Logger.h"

void DKDesktopSyncDrivesSynchronizer::synchronizeDrives(const std::shared_ptr<DKDrivesService>& drivesService,
                                                        DispatchQueuePtr callbackQueue, std::function<void()> completion)
{
    auto finish = [callbackQueue, completion] {
        if (completion)
            callbackQueue->async(completion);
    };
    auto drives = drivesService->loadedDrives();
    // Without drives no save would ever count down, so the completion is scheduled here.
    if (drives.empty()) {
        finish();
        return;
    }
    // One entry per drive started; the completion is scheduled when the last save has answered.
    auto remaining = std::make_shared<std::atomic<size_t>>(drives.size());
    auto leave = [remaining, finish] {
        // fetch_sub returns the value before the subtraction: with three drives the answers see 3,
        // 2 and 1, and the one that sees 1 finishes. Starting from the full count keeps an early
        // answer from finishing too soon.
        if (remaining->fetch_sub(1) == 1)
            finish();
    };
    for (const auto& [id, drive] : drives) {
        std::shared_ptr<Token> token;
        if (auto stored = drivesService->readTokenForDrive(*drive))
            token = std::make_shared<Token>(*stored);
        nlohmann::json names{{"driveId", drive->driveID()}, {"driveName", drive->driveName}};
        drivesService->saveDrive(
            drive, token,
            [names, leave] {
                Logger::sharedLogger()->debug("Drive synchronized with DS", names);
                leave();
            },
            [names, leave](const Error& error) {
                auto params = names;
                params["error"] = errorMessage(error);
                Logger::sharedLogger()->error("Unable to synchronize drive with DS", params);
                leave();
            });
    }
}

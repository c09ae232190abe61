// At start-up, once the sync engine runs, every loaded drive is saved again with its stored token: the
// drives service hands it to the engine ("add_drive" for a drive the engine does not list, else
// "update_drive"). A drive mounted later is started in the engine by its mount ("start_sync").
#pragma once

#include <functional>
#include <memory>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"

// Stateless; thread-safe.
class DKDesktopSyncDrivesSynchronizer {
public:
    // Saves every loaded drive at once, without waiting for the previous one (a token that cannot be read
    // gives none); each outcome is logged. The completion runs on callbackQueue once every save has
    // answered (at once, through the queue, with no drive).
    static void synchronizeDrives(const std::shared_ptr<DKDrivesService>& drivesService, DispatchQueuePtr callbackQueue,
                                  std::function<void()> completion);
};

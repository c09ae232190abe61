// What the drives page needs of the drive remover: remove a drive, or a pending drive. The application
// adapts DKDriveRemover (and the drives service, for pending drives) to it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Thread-safe: all methods. Each completion runs exactly once, on the main queue.
class DriveRemoving {
public:
    using Completion = std::function<void(bool success, std::optional<Error> error)>;

    virtual ~DriveRemoving() = default;
    virtual void remove(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, Completion completion) = 0;
    virtual void removePendingDrive(const std::string& pendingDriveID, Completion completion) = 0;
};

// What the drives page needs of the drive connector: mount, unmount and the forced unmount of one drive.
// The application adapts DKDriveConnector to it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Thread-safe: all methods. Each completion runs exactly once, on the main queue.
class DriveConnecting {
public:
    using Completion = std::function<void(bool success, std::optional<Error> error)>;

    virtual ~DriveConnecting() = default;
    virtual void connect(const std::shared_ptr<Drive>& drive, Completion completion) = 0;
    virtual void disconnect(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, bool shouldReconnect,
                            Completion completion) = 0;
    // Unmounts even when programs still use the volume.
    virtual void forceDisconnect(const std::shared_ptr<Drive>& drive, Completion completion) = 0;
};

// What the remote actions ask of the drive connector and the drive remover.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Thread-safe: all methods. Each completion runs once, on the collaborator's own queue.
class DKRemoteActionDriveOperations {
public:
    using Completion = std::function<void(bool success, std::optional<Error> error)>;

    virtual ~DKRemoteActionDriveOperations() = default;
    // Disconnects the drive, by force when needed, without reconnecting it; a drive that is not mounted
    // reports success at once.
    virtual void disconnect(const std::shared_ptr<Drive>& drive, Completion completion) = 0;
    // Removes the drive (disconnecting it first, by force when needed), revokes its token and cleans up
    // its folders, keychain item and preferences.
    virtual void remove(const std::shared_ptr<Drive>& drive, Completion completion) = 0;
};

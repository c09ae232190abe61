// What the remote actions read of the drives service: the loaded drives in the service's order and each
// drive's token.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Platform/Error.h"

// Thread-safe: all methods.
class DKRemoteActionDrivesSource {
public:
    virtual ~DKRemoteActionDrivesSource() = default;
    // The connected drives, in the drives service's order (by drive id).
    virtual std::vector<std::shared_ptr<Drive>> loadedDrives() = 0;
    // The drive's token from the drive store; fails when it cannot be read.
    [[nodiscard]] virtual Expected<Token> readTokenForDrive(const Drive& drive) = 0;
};

// What the backend provider asks for a drive's current credentials (the application's drives service).
#pragma once

#include <memory>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"

// Interface; implementations must be thread-safe (asked from any thread, under the provider's lock, so
// they must not call back into the backend provider).
class DriveTokenProvider {
public:
    virtual ~DriveTokenProvider() = default;
    // The drive's token now, or none.
    virtual std::shared_ptr<Token> tokenForDrive(const Drive& drive) = 0;
};

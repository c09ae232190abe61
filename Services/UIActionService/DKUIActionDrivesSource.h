// The drives the service acts on: those whose volume is mounted in this application.
#pragma once

#include <memory>
#include <vector>

#include "Common/Models/Drive.h"

// Thread-safe: all methods.
class DKUIActionDrivesSource {
public:
    virtual ~DKUIActionDrivesSource() = default;
    virtual std::vector<std::shared_ptr<Drive>> mountedDrives() const = 0;
};

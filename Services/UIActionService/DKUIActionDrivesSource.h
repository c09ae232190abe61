// The drives the service acts on: those whose volume is mounted in this application, and the configured
// ones, which share the partner-integrations filter of their user and domain.
#pragma once

#include <memory>
#include <vector>

#include "Common/Models/Drive.h"

// Thread-safe: all methods.
class DKUIActionDrivesSource {
public:
    virtual ~DKUIActionDrivesSource() = default;
    virtual std::vector<std::shared_ptr<Drive>> mountedDrives() const = 0;
    // Every configured drive, mounted or not; by default the mounted ones.
    virtual std::vector<std::shared_ptr<Drive>> configuredDrives() const { return mountedDrives(); }
};

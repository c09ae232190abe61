// The drives configured in the application, as the support-token fetcher that tries every drive sees
// them.
#pragma once

#include <memory>
#include <vector>

#include "Common/Models/Drive.h"

// Implemented by the drives service. Thread-safe: all methods.
class OVDrivesProvider {
public:
    virtual ~OVDrivesProvider() = default;
    // The configured drives, in no defined order.
    virtual std::vector<std::shared_ptr<const Drive>> configuredDrives() const = 0;
};

// The per-drive flag that says whether a drive is reconnected at the next start (true when never stored),
// as the drive operations use it. The application keeps the flags in its user defaults
// ("OrvaneConnect-Drives-ShouldReconnect-<id>").
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Common/Models/Drive.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods.
class DriveReconnectPreferences {
public:
    virtual ~DriveReconnectPreferences() = default;
    virtual bool shouldReconnect(const Drive& drive) const = 0;
    virtual void setShouldReconnect(bool shouldReconnect, const Drive& drive) = 0;
    virtual void removeShouldReconnectForDrive(const Drive& drive) = 0;
};

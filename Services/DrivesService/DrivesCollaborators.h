// The narrow collaborators of the drives service: device tracking of mounted drives, the file-manager
// shortcuts of mounted drives and the preferences the daemons receive. The service skips a collaborator
// it was not given.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"

// Thread-safe: all methods.
class DKDeviceTracking {
public:
    virtual ~DKDeviceTracking() = default;
    virtual void startTrackingDevice(const Drive& drive) = 0;
    virtual void stopTrackingDevice(const Drive& drive) = 0;
};

// Thread-safe: all methods.
class DKDriveShortcutsManaging {
public:
    virtual ~DKDriveShortcutsManaging() = default;
    virtual void addDriveShortcutForMountPoint(const std::string& mountPoint) = 0;
    virtual void removeDriveShortcutForMountPoint(const std::string& mountPoint) = 0;
    // The mount point's shortcut is made once more at the next updateDrivesShortcuts().
    virtual void addDelayedUpdateShortcutForMountPoint(const std::string& mountPoint) = 0;
    virtual void updateDrivesShortcuts() = 0;
};

// The user preferences as the daemons receive them. Thread-safe: all methods.
class DKUserPreferencesProviding {
public:
    virtual ~DKUserPreferencesProviding() = default;
    // The held values (proxy password in clear); keys not held may be missing.
    virtual nlohmann::json dictionaryRepresentation() = 0;
};

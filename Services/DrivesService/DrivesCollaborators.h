// The narrow collaborators of the drives service that other parts of the application fill in later:
// device tracking of mounted drives, the file-manager shortcuts of mounted drives and the preferences
// the daemons receive. Each has a null form used until its owner exists.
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
class NullDeviceTracking final : public DKDeviceTracking {
public:
    void startTrackingDevice(const Drive&) override {}
    void stopTrackingDevice(const Drive&) override {}
};

// Thread-safe: all methods.
class DKDriveShortcutsManaging {
public:
    virtual ~DKDriveShortcutsManaging() = default;
    virtual void addDriveShortcutForMountPoint(const std::string& mountPoint) = 0;
    virtual void removeDriveShortcutForMountPoint(const std::string& mountPoint) = 0;
    virtual void updateDrivesShortcuts() = 0;
};
class NullDriveShortcuts final : public DKDriveShortcutsManaging {
public:
    void addDriveShortcutForMountPoint(const std::string&) override {}
    void removeDriveShortcutForMountPoint(const std::string&) override {}
    void updateDrivesShortcuts() override {}
};

// The user preferences as the daemons receive them. Thread-safe: all methods.
class DKUserPreferencesProviding {
public:
    virtual ~DKUserPreferencesProviding() = default;
    // The held values (proxy password in clear); keys not held may be missing.
    virtual nlohmann::json dictionaryRepresentation() = 0;
};

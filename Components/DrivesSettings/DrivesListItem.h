// One row of the drives page: a configured drive or a pending drive (one whose sign-in is still to be
// completed), with what the page shows of it; and the difference between two loads of the list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// What the list keeps of a pending drive.
struct PendingDriveItem {
    std::string driveID;
    std::string driveName;
    std::string domain;  // the domain as typed, or the service's placeholder text

    bool operator==(const PendingDriveItem&) const = default;
};

// Value type. Exactly one of `drive` and `pendingDrive` is set. The drive is the provider's object, shared
// with the drives service; `mounted` is the mount state when the list was loaded.
struct DrivesListItem {
    std::shared_ptr<Drive> drive;
    std::optional<PendingDriveItem> pendingDrive;
    bool mounted = false;

    static DrivesListItem ofDrive(std::shared_ptr<Drive> drive, bool mounted);
    static DrivesListItem ofPendingDrive(PendingDriveItem pendingDrive);

    bool isDrive() const { return drive != nullptr; }
    const std::string& driveID() const;
    const std::string& name() const;
    std::string domain() const;
    // 0 not mounted (always for a pending drive); else the drive's status with its connected host.
    int status() const;
    // Same kind, identifier, name, mount state, status and host name.
    bool sameContents(const DrivesListItem& other) const;
};

// Items added, removed and updated (same identifier, other contents) from one load to the next.
struct DrivesDiff {
    std::vector<DrivesListItem> added;
    std::vector<DrivesListItem> removed;
    std::vector<DrivesListItem> updated;

    static DrivesDiff between(const std::vector<DrivesListItem>& before, const std::vector<DrivesListItem>& after);
    bool empty() const { return added.empty() && removed.empty() && updated.empty(); }
};

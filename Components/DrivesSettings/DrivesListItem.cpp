/*
 * Gives drives and pending drives one set of accessors, so rows of both kinds can be shown and
 * compared alike. DrivesDiff::between pairs the rows of two loads by kind and driveID, then asks
 * sameContents whether a paired row changed; sameContents in turn relies on status and the other
 * accessors.
 */
#include "Components/DrivesSettings/DrivesListItem.h"

#include <algorithm>

DrivesListItem DrivesListItem::ofDrive(std::shared_ptr<Drive> drive, bool mounted)
{
    DrivesListItem item;
    item.drive = std::move(drive);
    item.mounted = mounted;
    return item;
}

DrivesListItem DrivesListItem::ofPendingDrive(PendingDriveItem pendingDrive)
{
    DrivesListItem item;
    item.pendingDrive = std::move(pendingDrive);
    return item;
}

const std::string& DrivesListItem::driveID() const
{
    // The result is a reference, so the empty fallback must outlive the call.
    static const std::string none;
    if (drive)
        return drive->driveID();
    return pendingDrive ? pendingDrive->driveID : none;
}

const std::string& DrivesListItem::name() const
{
    static const std::string none;
    if (drive)
        return drive->driveName;
    return pendingDrive ? pendingDrive->driveName : none;
}

std::string DrivesListItem::domain() const
{
    if (drive)
        return drive->domainURLString;
    return pendingDrive ? pendingDrive->domain : std::string();
}

int DrivesListItem::status() const
{
    if (!drive || !mounted)
        return 0;
    // The drive's own rule, for the mount state the list was loaded with.
    Drive copy = *drive;
    // Set on a copy because the Drive is shared: changing mountStatus on the original would change
    // it for its other holders.
    copy.mountStatus = true;
    return static_cast<int>(copy.status());
}

bool DrivesListItem::sameContents(const DrivesListItem& other) const
{
    auto hostName = [](const DrivesListItem& item) -> std::string {
        return item.drive && item.drive->connectedHost ? item.drive->connectedHost->name : std::string();
    };
    // The item holds its own mounted flag, so a mount change shows even when both items share one
    // Drive object.
    return isDrive() == other.isDrive() && driveID() == other.driveID() && name() == other.name() &&
           mounted == other.mounted && status() == other.status() && hostName(*this) == hostName(other) &&
           pendingDrive == other.pendingDrive;
}

DrivesDiff DrivesDiff::between(const std::vector<DrivesListItem>& before, const std::vector<DrivesListItem>& after)
{
    DrivesDiff diff;
    auto find = [](const std::vector<DrivesListItem>& items, const DrivesListItem& item) {
        return std::find_if(items.begin(), items.end(), [&](const DrivesListItem& candidate) {
            return candidate.isDrive() == item.isDrive() && candidate.driveID() == item.driveID();
        });
    };
    // From rows A, B to rows B, C with B now mounted: C is added, B is updated with its new
    // contents, and A is removed.
    for (const auto& item : after) {
        auto previous = find(before, item);
        if (previous == before.end())
            diff.added.push_back(item);
        else if (!previous->sameContents(item))
            diff.updated.push_back(item);
    }
    for (const auto& item : before)
        if (find(after, item) == after.end())
            diff.removed.push_back(item);
    return diff;
}

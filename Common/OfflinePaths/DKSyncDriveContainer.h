// One mounted drive's subscribed paths and sync-path statuses, bound to the drive: what the Finder
// extension's containers keep per drive, with the conversions between a path on the mounted volume and
// the drive's cloud path.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"
#include "Common/OfflinePaths/DKSubscribedPathsContainer.h"

// Thread-safe as its base; the drive is shared and only read.
class DKSyncDriveContainer : public DKSubscribedPathsContainer {
public:
    explicit DKSyncDriveContainer(std::shared_ptr<const Drive> drive) : m_drive(std::move(drive)) {}

    const std::shared_ptr<const Drive>& drive() const { return m_drive; }
    // /Volumes/Team/a/b with mount point /Volumes/Team and start folder /Shared/Team: /Shared/Team/a/b.
    std::string pathWithoutMountPoint(const std::string& localPath) const;
    // The reverse.
    std::string pathWithMountPoint(const std::string& cloudPath) const;
    // "<address> driveID: <id>, mountPath: <mount point>, domainURLString: <domain>, cloudStartPath: <start>"
    std::string description() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<const Drive> m_drive;
};

// What the stale-mount reset asks for: the mount points of the drive volumes that are mounted now.
#pragma once

#include <string>
#include <vector>

class OVMountedDriveListFetcher {
public:
    virtual ~OVMountedDriveListFetcher() = default;
    // Mount points, in the order the system lists them. Any thread.
    virtual std::vector<std::string> mountedDrives() = 0;
};

// Opens the two sides of a connected folder in the file manager: the local folder, or its cloud folder
// inside the drive's mount point.
#pragma once

#include <string>

#include "Common/Models/Drive.h"

// Thread-safe: all methods; they return at once, outcomes are not reported.
class ConnectedFolderOpening {
public:
    virtual ~ConnectedFolderOpening() = default;
    virtual void openLocalFolder(const std::string& localPath) = 0;
    virtual void openCloudFolder(const std::string& cloudPath, const Drive& drive) = 0;
};

// What the open-file pipeline needs of the drives and of the connected folders.
#pragma once

#include <memory>
#include <vector>

#include "Common/Models/ConnectedFolder.h"
#include "Common/Models/Drive.h"

// Implemented over the drives service. Thread-safe: all methods.
class OpenFileDrivesProvider {
public:
    virtual ~OpenFileDrivesProvider() = default;
    // The mounted drives, in the provider's order.
    virtual std::vector<std::shared_ptr<Drive>> mountedDrives() const = 0;
};

// Implemented over the offline service. Thread-safe: all methods.
class OpenFileConnectedFoldersProvider {
public:
    virtual ~OpenFileConnectedFoldersProvider() = default;
    virtual std::vector<ConnectedFolder> connectedFoldersForDrive(const Drive& drive) const = 0;
};

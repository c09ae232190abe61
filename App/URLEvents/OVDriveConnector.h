// How the add-on handler connects a drive that is not mounted, and how it asks the user first: a command
// from a web page never mounts a drive without the user's yes.
#pragma once

#include <functional>
#include <memory>

#include "Common/Models/Drive.h"

// Interface. connect() may be called on any thread; the completion runs once, on a queue of the
// implementation's choosing (the main queue in the application).
class OVDriveConnector {
public:
    virtual ~OVDriveConnector() = default;
    // Connects (mounts) the drive; success true once it is mounted.
    virtual void connect(const Drive& drive, std::function<void(bool success)> completion) = 0;
};

// Interface. Main queue: asks and answers synchronously (a modal alert).
class AddonDriveConnectionConfirming {
public:
    virtual ~AddonDriveConnectionConfirming() = default;
    // True when the user agrees that the drive is connected for a command of the service's page.
    virtual bool confirmConnection(const Drive& drive, const std::string& pageURL) = 0;
};

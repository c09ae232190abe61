// One daemon per drive: a daemon serves its drive only while it holds the drive's lock file, beside the
// drive's databases, for its whole life (the kernel lets go of it however the daemon ends). A second
// daemon for the same drive waits a little for the first to end (it may be unmounting after the
// application asked it to) and otherwise ends without touching the drive's databases or mount. The
// application ends the holder of the lock before it starts a daemon for the drive.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Platform/Error.h"
#include "Platform/Process/ProcessLockFile.h"

// Stateless; thread-safe.
class DriveDaemonLock {
public:
    static constexpr std::chrono::milliseconds kWait = std::chrono::seconds(10);

    // Takes the drive's lock, waiting at most `wait` while another process holds it.
    static Expected<std::unique_ptr<ProcessLockFile>> take(const OrvaneDriveWorkingDirectory& workingDirectory,
                                                           const std::string& driveUUID,
                                                           std::chrono::milliseconds wait = kWait);
};

// Cleans up after an earlier run that ended without unmounting: every drive volume still mounted is
// force-unmounted, and then every file-system daemon of this installation still running is asked to quit,
// before the application mounts anything itself.
#pragma once

#include <functional>
#include <sys/types.h>

#include "App/System/OVDFileSystemProcessFetcher.h"
#include "App/System/OVMountedDriveListFetcher.h"
#include "App/System/OVUnmountHelper.h"

// Stateless apart from its construction values. Runs on the main thread during start-up.
class OVDResetDrives {
public:
    // Asks one process to quit; true when the request was delivered. Null: SIGTERM (ids <= 1 refused).
    using ProcessTerminator = std::function<bool(pid_t pid)>;

    explicit OVDResetDrives(ProcessTerminator terminator = nullptr);

    // Unmounts all volumes; only when that succeeded, asks the daemons to quit and answers that result.
    bool resetOrvaneDrive(OVMountedDriveListFetcher& mountHelper, OVDFileSystemProcessFetcherProtocol& processFetcher,
                          OVUnmountHelper& unmountHelper);
    // Stops at the first volume that cannot be unmounted (the rest are not tried); true with none.
    bool forceUnmountAllDrives(OVMountedDriveListFetcher& mountHelper, OVUnmountHelper& unmountHelper);
    // Asks every daemon to quit without waiting; false at the first refused request.
    bool forceTerminateFSProcesses(OVDFileSystemProcessFetcherProtocol& processFetcher);

private:
    // Set once in the constructor.
    const ProcessTerminator m_terminator;
};

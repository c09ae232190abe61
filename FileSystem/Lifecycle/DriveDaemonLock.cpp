/*
 * Looks up the drive's lock file in the working directory and acquires it; a drive without such a
 * path fails with ENOENT at once, before any waiting.
 */
#include "FileSystem/Lifecycle/DriveDaemonLock.h"

#include <cerrno>

Expected<std::unique_ptr<ProcessLockFile>> DriveDaemonLock::take(const OrvaneDriveWorkingDirectory& workingDirectory,
                                                                 const std::string& driveUUID,
                                                                 std::chrono::milliseconds wait)
{
    auto path = workingDirectory.daemonLockFile(driveUUID);
    if (!path)
        return makeUnexpected(Error::make(ProcessLockFile::kErrorDomain, ENOENT, "The drive has no data folder"));
    return ProcessLockFile::acquire(*path, wait);
}

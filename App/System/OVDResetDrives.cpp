/*
 * Force-unmounts leftover volumes and then signals leftover daemons. Both steps stop at the first
 * failure, and a failed unmount leaves the daemons unsignalled.
 */
#include "App/System/OVDResetDrives.h"

#include <csignal>

OVDResetDrives::OVDResetDrives(ProcessTerminator terminator)
    : m_terminator(terminator ? std::move(terminator) : [](pid_t pid) {
          // kill() takes 0 and negative ids as groups of processes, and 1 is init, so these are
          // refused. True means that the signal was sent, not that the process has ended.
          if (pid <= 1)
              return false;
          return ::kill(pid, SIGTERM) == 0;
      })
{
}

bool OVDResetDrives::resetOrvaneDrive(OVMountedDriveListFetcher& mountHelper,
                                      OVDFileSystemProcessFetcherProtocol& processFetcher,
                                      OVUnmountHelper& unmountHelper)
{
    if (!forceUnmountAllDrives(mountHelper, unmountHelper))
        return false;
    return forceTerminateFSProcesses(processFetcher);
}

bool OVDResetDrives::forceUnmountAllDrives(OVMountedDriveListFetcher& mountHelper, OVUnmountHelper& unmountHelper)
{
    for (const auto& volume : mountHelper.mountedDrives()) {
        if (!unmountHelper.forceUnmountVolume(volume))
            return false;
    }
    return true;
}

bool OVDResetDrives::forceTerminateFSProcesses(OVDFileSystemProcessFetcherProtocol& processFetcher)
{
    for (pid_t pid : processFetcher.orvaneDriveFSProcessList()) {
        // Checked here as well, so that a terminator given by the caller never receives an id
        // below 2.
        if (pid <= 1 || !m_terminator(pid))
            return false;
    }
    return true;
}

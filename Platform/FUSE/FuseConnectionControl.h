// The kernel's control of FUSE connections (the fusectl file system): names the connection of a mount and
// aborts it, which fails every request the connection holds and ends every read of its device, also for a
// volume detached while still in use, which no path reaches any more. fusectl is used where the system
// mounted it, else mounted for the call in a private temporary folder (this needs the right to mount).
#pragma once

#include <filesystem>
#include <optional>

// Stateless: thread-safe.
class FuseConnectionControl {
public:
    FuseConnectionControl() = delete;

    // The connection of the FUSE volume mounted at `mountPoint` (the number the kernel gives the volume's
    // device), from the process's mount table: nothing is asked of the volume, so this works before it
    // serves requests. None when no FUSE volume is mounted there. The newest mount at the path counts.
    static std::optional<unsigned> connectionOfMountAt(const std::filesystem::path& mountPoint);
    // Whether abortConnection can work in this process: fusectl is mounted where the system mounts it, or
    // this process may mount it. Probed once per process.
    static bool isAvailable();
    // Aborts the connection; true when the kernel took the abort.
    static bool abortConnection(unsigned connection);
};

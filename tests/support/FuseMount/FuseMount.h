// A FUSE volume mounted in a fresh temporary folder for one test, always unmounted: by the destructor
// (normal, then forced, then a plain lazy detach), and, should the test process die without it, by a
// guardian child that waits for the process to go and then detaches the folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Error.h"
#include "Platform/FUSE/DKFuseDelegateProtocol.h"
#include "Platform/FUSE/GMUserFileSystem.h"

// Not thread-safe: one owner (the test). The delegate lives as long as the mount.
class FuseMount {
public:
    static constexpr std::chrono::seconds kMountTimeout{20};

    // Mounts `delegate` in a new temporary folder and waits until the volume answers.
    static Expected<std::unique_ptr<FuseMount>> mount(std::shared_ptr<DKFuseDelegateProtocol> delegate,
                                                      std::vector<std::string> options = {},
                                                      GMUserFileSystemTuning tuning = {});
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    GMUserFileSystem& fileSystem() { return *m_fileSystem; }
    // Whether the folder is still a mount point (the volume has not gone).
    bool isMountPoint() const;
    // Waits until the serving thread reported the end of the volume.
    bool waitUntilUnmounted(std::chrono::milliseconds timeout);

private:
    FuseMount() = default;

    std::filesystem::path m_path;
    std::filesystem::path m_parent;
    std::unique_ptr<GMUserFileSystem> m_fileSystem;
    pid_t m_guardian = -1;
    int m_guardianPipe = -1;
    struct Signals;
    std::shared_ptr<Signals> m_signals;
};

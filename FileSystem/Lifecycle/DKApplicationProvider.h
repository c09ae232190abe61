// Names the application behind a file-system call from the caller's process id: the executable path the
// kernel gives for /proc/<pid>/exe, and for an interpreter (python3, java, sh...) the program it runs, from
// the process's command line and name. Paths are cached briefly (process ids are reused), the information
// by program name for an hour. A process that has gone, or that the daemon may not inspect, is unknown.
// The application's name is its desktop entry's (read when the provider is made), else the program's file
// name; the policies go by the file name alone.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/Cache/DKCacheTimeBasedExpirationPolicy.h"
#include "Common/Cache/DKSimpleCache.h"
#include "FileSystem/Volume/Applications/DKDesktopEntryNames.h"
#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the daemon's mount (std::shared_ptr). Thread-safe: all methods; m_mutex serializes the look-ups,
// the caches lock themselves.
class DKApplicationProvider : public DKApplicationProviderProtocol {
public:
    using Clock = DKCacheTimeBasedExpirationPolicy<std::string>::Clock;
    static constexpr auto kPathCacheExpiration = std::chrono::seconds(10);           // restarts on access
    static constexpr auto kInformationCacheExpiration = std::chrono::seconds(3600);  // fixed

    // `procRoot`: the proc file system ("/proc"); tests give a folder of their own. `now`: the caches' clock.
    // `desktopEntryFolders`: where the desktop entries that name applications are.
    explicit DKApplicationProvider(std::filesystem::path procRoot = "/proc",
                                   std::function<Clock::time_point()> now = {},
                                   std::vector<std::filesystem::path> desktopEntryFolders = DKDesktopEntryNames::standardFolders());

    std::optional<DKApplicationInformation> applicationInformationForPID(pid_t pid) override;
    // The executable path of the process, or none (logged) when the kernel does not give it.
    std::optional<std::string> processPathForPID(pid_t pid);
    // The program of a process whose proc folder is `process` and whose executable is `executable`: the
    // executable, or the script, archive or module an interpreter runs, or the name the process gave itself.
    static std::string programPathOf(const std::filesystem::path& process, const std::string& executable);

private:
    // Set once in the constructor.
    const std::filesystem::path m_procRoot;
    DKSimpleCache<std::string> m_pathCache;  // thread-safe itself
    // A lookup of the information and its storing go together under m_mutex.
    Mutex m_mutex;
    DKSimpleCache<DKApplicationInformation> m_applicationInformationCache GUARDED_BY(m_mutex);
    DKDesktopEntryNames m_desktopEntryNames GUARDED_BY(m_mutex);
};

// A lock file that says which process holds it: the holder keeps an exclusive flock on the file for its
// whole life and writes its process id into it. The kernel releases the lock when the holder ends, however
// it ends (also SIGKILL), so a lock that is held always names a live process, and one that is free names
// none: a stale file with an old id is never taken for a running process, and no process is ever found by
// its name.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "Platform/Error.h"

// Owner: the process that took it. Not copyable; thread-safe: the static functions.
class ProcessLockFile {
public:
    static constexpr const char* kErrorDomain = "com.orvane.ProcessLockFile.error";

    // Takes the lock at `path`, creating the file (0600) when missing, and writes this process's id into
    // it. Tries again every 20 ms for at most `wait` while another process holds it; then fails with
    // EWOULDBLOCK as the code. Other failures carry the errno. The descriptor is closed on exec, so no
    // program this process starts holds the lock.
    static Expected<std::unique_ptr<ProcessLockFile>> acquire(const std::filesystem::path& path,
                                                              std::chrono::milliseconds wait = {});
    // Releases the lock (the file stays).
    ~ProcessLockFile();
    ProcessLockFile(const ProcessLockFile&) = delete;
    ProcessLockFile& operator=(const ProcessLockFile&) = delete;

    // The process holding the lock at `path`: none when the file is missing or nobody holds it; 0 while
    // it is held but names no process yet (the holder is between taking the lock and writing its id).
    static std::optional<pid_t> holder(const std::filesystem::path& path);

    // Ends the holder of the lock at `path`: SIGTERM, then, when the lock is still held after `grace`,
    // SIGKILL, and at most `killWait` more for the lock to be released. True when nobody holds the lock
    // at the end (also when nobody held it). A signal only ever reaches the process that holds the lock
    // when it is sent; this process is never signalled.
    static bool endHolder(const std::filesystem::path& path, std::chrono::milliseconds grace,
                          std::chrono::milliseconds killWait);

private:
    explicit ProcessLockFile(int descriptor) : m_descriptor(descriptor) {}
    // Set once in acquire.
    const int m_descriptor;
};

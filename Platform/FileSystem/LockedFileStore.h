// The one pattern for a file that several processes read, change and rewrite whole (keychain items,
// data storage, property lists, user defaults): an exclusive advisory lock (flock) on a lock file beside
// it, the file read again under the lock, the change applied, and the result written to a unique
// temporary file that is flushed and renamed over the file (writeFileAtomically). Files and lock files
// are created 0600 whatever the umask and whether or not their folder existed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Error.h"

// Holds an exclusive flock on a lock file for its lifetime. Blocks until the lock is free. Move-only.
// Threads of one process that share a lock file each open their own descriptor, so they exclude each
// other too.
class ExclusiveFileLock {
public:
    static Expected<ExclusiveFileLock> acquire(const std::filesystem::path& lockPath);
    ExclusiveFileLock(ExclusiveFileLock&& other) noexcept;
    ExclusiveFileLock& operator=(ExclusiveFileLock&& other) noexcept;
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    ~ExclusiveFileLock();

private:
    explicit ExclusiveFileLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// The lock file of a store: ".<name>.lock" in the store's folder.
std::filesystem::path lockPathForStore(const std::filesystem::path& path);

// Reads the store's current bytes (std::nullopt when the file does not exist).
Expected<std::optional<std::string>> readStoreFile(const std::filesystem::path& path);

// Under the store's lock: reads the file, hands its bytes to `change` (std::nullopt when absent) and, when
// `change` returns bytes, replaces the file with them atomically (mode 0600). `change` returning
// std::nullopt leaves the file as it is; its error is returned unchanged. Errors of reading or writing
// are POSIX errors naming the step.
using StoreChange = std::function<Expected<std::optional<std::string>>(const std::optional<std::string>& current)>;
Status updateStoreFile(const std::filesystem::path& path, const StoreChange& change);
// The same for a caller that already holds the store's lock (a store of several files under one lock).
Status updateStoreFileHoldingLock(const std::filesystem::path& path, const StoreChange& change);

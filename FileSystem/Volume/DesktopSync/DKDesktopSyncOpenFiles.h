// The register of opens on desktop-sync files: every open with its handle id, the process behind it,
// whether that process locks files and the cloud version it opened. Locking asks it whether a locking
// process still has a file open before an unlock is sent; the file system adds and removes the opens.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include "Platform/Dispatch/Mutex.h"

// What the desktop-sync file system and its locking call. Thread-safe: all methods. Paths compare without
// regard to letter case.
class DKDesktopSyncOpenFilesProtocol {
public:
    virtual ~DKDesktopSyncOpenFilesProtocol() = default;
    // Records the open (again, for an existing handle id, replacing it); answers the number of opens of the
    // path after this one.
    virtual std::size_t addFileHandleWithPath(const std::string& path, const std::string& handleId,
                                              const std::string& processName, bool isLockingProcess,
                                              const std::optional<std::string>& entryId) = 0;
    virtual void removeFileHandleWithPath(const std::string& path, const std::string& handleId) = 0;
    virtual bool isFileOpenedByLockingProcessWithPath(const std::string& path) = 0;
    virtual std::size_t lockingProcessesCountWithPath(const std::string& path) = 0;
};

// Thread-safe: all methods (m_mutex).
class DKDesktopSyncOpenFiles final : public DKDesktopSyncOpenFilesProtocol {
public:
    std::size_t addFileHandleWithPath(const std::string& path, const std::string& handleId,
                                      const std::string& processName, bool isLockingProcess,
                                      const std::optional<std::string>& entryId) override;
    void removeFileHandleWithPath(const std::string& path, const std::string& handleId) override;
    bool isFileOpenedByLockingProcessWithPath(const std::string& path) override;
    std::size_t lockingProcessesCountWithPath(const std::string& path) override;
    // The number of opens of the path.
    std::size_t openCountWithPath(const std::string& path);

private:
    struct Open {
        std::string processName;
        bool isLockingProcess = false;
        std::optional<std::string> entryId;
    };
    static std::string key(const std::string& path);

    Mutex m_mutex;
    // Guarded by m_mutex: lower-cased path -> handle id -> open.
    std::map<std::string, std::map<std::string, Open>> m_opens GUARDED_BY(m_mutex);
};

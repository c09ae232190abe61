// The engine's memory of lock state, in memory only: the current user's own locks, each with the time it
// was stored (taken or renewed), and a cache of other files' statuses grouped by directory, each with its
// time and the policy that says how long it may be believed. A directory's answer from the service names
// its locked items only: it stands for every other name of the directory as unlocked, under the same time
// and policy, so that a walk of a directory needs no question per file. Every change is reported to the
// listener.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/Collections/CaseInsensitiveDictionary.h"
#include "Locking/FileLocksStorageListener.h"
#include "Locking/FileLocksStoreSynchronization.h"
#include "Platform/Dispatch/Mutex.h"

namespace locking {

using CurrentDateProvider = std::function<TimePoint()>;

// Shared by the components of one gateway. Thread-safe: all methods; m_mutex guards the two tables and is
// never held while the listener or the clock is called, so a listener may call back into the storage.
class FileLocksStorage : public FileLocksStoreSynchronization {
public:
    static std::shared_ptr<FileLocksStorage> create(std::shared_ptr<FileLocksStorageListener> listener,
                                                    CurrentDateProvider currentDateProvider = systemClock());
    static CurrentDateProvider systemClock();

    void storeLockStatus(const FileLockStatus& status, const std::string& path,
                         const FileLocksStoragePolicy& policy) override;
    void storeLockStatuses(const FileLockStatusesByName& statuses, const std::string& directory,
                           const FileLocksStoragePolicy& policy) override;
    void clearLockStatus(const std::string& path) override;
    void clearRemoteLockStatuses() override;

    // An own lock of the path that has not timed out (the cache is then not consulted), else the cached
    // entry when its policy holds or `skipCacheValidation`, else `unlocked` when the last answer for its
    // whole directory left the name out and holds the same way; none when nothing valid is known.
    std::optional<FileLockStatus> lockStatus(const std::string& path, bool skipCacheValidation) const;
    // Own locks stored longer ago than their timeout.
    std::vector<FileLock> expiredLocks() const;
    // Own locks with less than `margin` of their timeout left, not yet expired.
    std::vector<FileLock> expiringLocks(Seconds margin) const;

    const CurrentDateProvider& currentDateProvider() const { return m_currentDateProvider; }

private:
    struct LocalLock {
        FileLock lock;
        TimePoint timestamp;
    };
    struct Entry {
        FileLockStatus status;
        TimePoint timestamp;
        FileLocksStoragePolicy policy;
    };
    struct Directory {
        CanonicalCaseInsensitiveDictionary<Entry> entries;  // by item name
        // `unlocked` with the time and policy of the last answer for the whole directory: what every name
        // it did not list is. None until one came.
        std::optional<Entry> unlisted;
    };

    FileLocksStorage(std::shared_ptr<FileLocksStorageListener> listener, CurrentDateProvider currentDateProvider);
    Directory& directoryLocked(const std::string& directory) REQUIRES(m_mutex);
    void storeEntryLocked(const FileLockStatus& status, const std::string& directory, const std::string& name,
                          const FileLocksStoragePolicy& policy, TimePoint now) REQUIRES(m_mutex);

    // Set once in the constructor.
    CurrentDateProvider m_currentDateProvider;
    std::shared_ptr<FileLocksStorageListener> m_listener;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    CanonicalCaseInsensitiveDictionary<LocalLock> m_localLocks GUARDED_BY(m_mutex);
    CanonicalCaseInsensitiveDictionary<Directory> m_storage GUARDED_BY(m_mutex);
};

}  // namespace locking

// The storing and clearing operations of a lock storage, through which a host applies lock statuses it
// learnt elsewhere (for example the daemon's reports) to a passive gateway's cache.
#pragma once

#include <string>

#include "Locking/FileLockStatus.h"
#include "Locking/FileLocksRequestExecutor.h"
#include "Locking/FileLocksStoragePolicy.h"

namespace locking {

// Thread-safe: all methods. Each change is reported to the storage's own listener and stamped with the
// storage's own clock.
class FileLocksStoreSynchronization {
public:
    virtual ~FileLocksStoreSynchronization() = default;
    virtual void storeLockStatus(const FileLockStatus& status, const std::string& path,
                                 const FileLocksStoragePolicy& policy) = 0;
    // The answer of a folder query: names of the directory's cached items that are not given become unlocked.
    virtual void storeLockStatuses(const FileLockStatusesByName& statuses, const std::string& directory,
                                   const FileLocksStoragePolicy& policy) = 0;
    // Drops the own lock of the path and the cache of the directory with that path.
    virtual void clearLockStatus(const std::string& path) = 0;
    // Empties the status cache; own locks stay.
    virtual void clearRemoteLockStatuses() = 0;
};

}  // namespace locking

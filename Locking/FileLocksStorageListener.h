// Told of every change of a lock storage, after the storage's lock was released, on the thread of the
// change. The file-system daemon forwards these reports to the application; it must send the statuses in
// their withheld JSON form (TokenForm::withheld), so that lock tokens stay in the daemon.
#pragma once

#include <string>

#include "Locking/FileLockStatus.h"
#include "Locking/FileLocksRequestExecutor.h"
#include "Locking/FileLocksStoragePolicy.h"

namespace locking {

// Implemented by the host. May be called from any thread, and may call back into the storage.
class FileLocksStorageListener {
public:
    virtual ~FileLocksStorageListener() = default;
    virtual void didStoreLockStatus(const FileLockStatus& status, const std::string& path,
                                    const FileLocksStoragePolicy& policy, TimePoint timestamp) = 0;
    // The statuses exactly as given (without the names marked unlocked because they were missing).
    virtual void didStoreLockStatuses(const FileLockStatusesByName& statuses, const std::string& directory,
                                      const FileLocksStoragePolicy& policy, TimePoint timestamp) = 0;
    virtual void didClearLockStatus(const std::string& path) = 0;
    virtual void didClearRemoteLockStatuses() = 0;
};

}  // namespace locking

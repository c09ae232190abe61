// The five lock requests of the service, performed by the host: lock, unlock, renew, the status of one
// file and the locked items of a directory. The engine never talks to the service itself.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Locking/FileLock.h"
#include "Locking/FileLockStatus.h"
#include "Locking/FileLockingRequestError.h"

namespace locking {

// Item name (the last path component) to status; the service lists only the locked items of a directory.
using FileLockStatusesByName = std::map<std::string, FileLockStatus>;

template <typename T>
using FileLockRequestResult = std::expected<T, FileLockingRequestError>;

// Implemented by the host. Every completion is called exactly once, on any thread, with the result and the
// HTTP status code of the response when there was one (the retry rule reads it).
class FileLocksRequestExecutor {
public:
    using StatusCompletion = std::function<void(FileLockRequestResult<FileLockStatus>, std::optional<int> httpStatus)>;
    using StatusesCompletion =
        std::function<void(FileLockRequestResult<FileLockStatusesByName>, std::optional<int> httpStatus)>;

    virtual ~FileLocksRequestExecutor() = default;

    // Success: `locked` with the current user's local lock (token, timeout, time of locking).
    virtual void lock(const std::string& path, StatusCompletion completion) = 0;
    // Releases the current user's lock; success: the status after the release.
    virtual void unlock(const FileLock& lock, StatusCompletion completion) = 0;
    // Extends the current user's local lock (its token identifies it); success: `locked` with the renewed lock.
    virtual void renew(const FileLock& lock, StatusCompletion completion) = 0;
    // The status of one file.
    virtual void fetchStatus(const std::string& path, StatusCompletion completion) = 0;
    // The statuses of a directory's items; an item missing from the answer counts as unlocked.
    virtual void fetchStatuses(const std::string& directory, StatusesCompletion completion) = 0;
};

}  // namespace locking

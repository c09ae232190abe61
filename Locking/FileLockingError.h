// The public error of the locking engine: the file is locked by someone, a task was cancelled (and why),
// a request failed, or there is no lock to release or renew.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "Locking/FileLock.h"
#include "Locking/FileLockingRequestError.h"
#include "Platform/Error.h"

namespace locking {

enum class FileLockTaskCancellationReason {
    debounced,         // a newer lock or unlock of the path replaced it before it left the debouncer
    invalid,           // an opposite task replaced it in the queue of a paused scheduler
    alreadyScheduled,  // a task of the same kind was already last in the path's queue
};

const char* toString(FileLockTaskCancellationReason reason);

// Immutable value; thread-safe.
class FileLockingError {
public:
    struct AlreadyLocked {
        FileLock lock;
    };
    struct TaskCancelled {
        FileLockTaskCancellationReason reason;
    };
    struct TaskFailed {
        FileLockingRequestError error;
    };
    struct MissingLock {};
    using Value = std::variant<AlreadyLocked, TaskCancelled, TaskFailed, MissingLock>;

    static constexpr const char* kDomain = "com.orvane.locking.FileLockingError";
    enum Code { alreadyLockedCode = 0, taskCancelledCode = 1, taskFailedCode = 2, missingLockCode = 3 };

    static FileLockingError alreadyLocked(FileLock lock) { return FileLockingError(AlreadyLocked{std::move(lock)}); }
    static FileLockingError taskCancelled(FileLockTaskCancellationReason reason)
    {
        return FileLockingError(TaskCancelled{reason});
    }
    static FileLockingError taskFailed(FileLockingRequestError error)
    {
        return FileLockingError(TaskFailed{std::move(error)});
    }
    static FileLockingError missingLock() { return FileLockingError(MissingLock{}); }

    const Value& value() const { return m_value; }
    Code code() const { return static_cast<Code>(m_value.index()); }
    bool isTaskCancelled() const { return std::holds_alternative<TaskCancelled>(m_value); }
    bool isMissingLock() const { return std::holds_alternative<MissingLock>(m_value); }
    // The reason of `taskCancelled`, else none.
    std::optional<FileLockTaskCancellationReason> cancellationReason() const;
    // The request error of `taskFailed`; null otherwise.
    const FileLockingRequestError* requestError() const;

    std::string errorDescription() const;
    std::string logDescription() const { return errorDescription(); }
    // As one Error value: code = the case, message = errorDescription().
    Error toError() const;

private:
    explicit FileLockingError(Value value) : m_value(std::move(value)) {}
    Value m_value;
};

}  // namespace locking

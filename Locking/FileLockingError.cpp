#include "Locking/FileLockingError.h"

namespace locking {

const char* toString(FileLockTaskCancellationReason reason)
{
    switch (reason) {
    case FileLockTaskCancellationReason::debounced:
        return "debounced";
    case FileLockTaskCancellationReason::invalid:
        return "invalid";
    case FileLockTaskCancellationReason::alreadyScheduled:
        return "alreadyScheduled";
    }
    return "unknown";
}

std::optional<FileLockTaskCancellationReason> FileLockingError::cancellationReason() const
{
    if (const auto* cancelled = std::get_if<TaskCancelled>(&m_value))
        return cancelled->reason;
    return std::nullopt;
}

const FileLockingRequestError* FileLockingError::requestError() const
{
    const auto* failed = std::get_if<TaskFailed>(&m_value);
    return failed ? &failed->error : nullptr;
}

std::string FileLockingError::errorDescription() const
{
    if (const auto* already = std::get_if<AlreadyLocked>(&m_value)) {
        if (const auto* remote = already->lock.remote())
            return "File is already locked by " + remote->owner.firstName + " " + remote->owner.lastName;
        return "File is already locked by current user";
    }
    if (const auto* cancelled = std::get_if<TaskCancelled>(&m_value)) {
        switch (cancelled->reason) {
        case FileLockTaskCancellationReason::debounced:
            return "Operation rejected due to debouncing";
        case FileLockTaskCancellationReason::invalid:
            return "Cancelled due to a conflicted task";
        case FileLockTaskCancellationReason::alreadyScheduled:
            return "Task was already scheduled";
        }
    }
    if (const auto* failed = std::get_if<TaskFailed>(&m_value))
        return failed->error.logDescription();
    return "Lock for file is missing";
}

Error FileLockingError::toError() const
{
    if (const auto* failed = std::get_if<TaskFailed>(&m_value))
        return Error::wrapping(kDomain, code(), errorDescription(), failed->error.toError());
    return Error::make(kDomain, code(), errorDescription());
}

}  // namespace locking

/*
 * Sends all five requests through one template, attempt(), which calls the executor and puts its
 * own callback in front of the caller's. That callback asks shouldRetry() about a failure and
 * either finishes or calls attempt() again with the number raised by one. The requester stores
 * nothing about a running request: the argument, the attempt number and the caller's completion
 * travel in the callback.
 */
#include "Locking/FileLocksRequester.h"

#include <algorithm>

namespace locking {

const std::vector<std::int64_t>& FileLocksRequester::defaultAcceptedErrorCodes()
{
    static const std::vector<std::int64_t> codes{-1009, -1005, -1001, -1003, -1004};
    return codes;
}

std::shared_ptr<FileLocksRequester> FileLocksRequester::create(std::int64_t limitOfRetries,
                                                               std::shared_ptr<FileLocksRequestExecutor> executor,
                                                               std::vector<std::int64_t> acceptedErrorCodes)
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required:
    // without it weak_from_this() would be empty and attempt() would drop every completion.
    return std::shared_ptr<FileLocksRequester>(
        new FileLocksRequester(limitOfRetries, std::move(executor), std::move(acceptedErrorCodes)));
}

FileLocksRequester::FileLocksRequester(std::int64_t limitOfRetries, std::shared_ptr<FileLocksRequestExecutor> executor,
                                       std::vector<std::int64_t> acceptedErrorCodes)
    : m_limitOfRetries(limitOfRetries), m_executor(std::move(executor)), m_acceptedErrorCodes(std::move(acceptedErrorCodes))
{
}

bool FileLocksRequester::shouldRetry(std::int64_t attempt, std::optional<int> httpStatus,
                                     const FileLockingRequestError& error) const
{
    // Attempts count from 0, so the limit counts repeats, not requests: with a limit of 2,
    // failures of attempts 0 and 1 may be repeated and attempt 2 is final, three requests at most.
    // A limit of 0 means a single request.
    if (attempt >= m_limitOfRetries)
        return false;
    const Error* underlying = error.underlyingError();
    if (!underlying)
        return false;  // `locked` and `invalidOwner` are answers, not accidents
    // A code in m_acceptedErrorCodes is accepted as the final result; being listed prevents a
    // repeat.
    if (std::ranges::find(m_acceptedErrorCodes, static_cast<std::int64_t>(underlying->code)) != m_acceptedErrorCodes.end())
        return false;  // offline-like: repeating at once cannot help
    if (httpStatus && (*httpStatus == 403 || *httpStatus == 404 || *httpStatus == 423))
        return false;
    return true;
}

template <typename T, typename Argument>
void FileLocksRequester::attempt(Sender<T, Argument> send, Argument argument, std::int64_t attemptNumber,
                                 std::function<void(FileLockRequestResult<T>)> completion)
{
    // Held weakly, so a pending request does not keep the requester alive.
    std::weak_ptr<FileLocksRequester> weakSelf = weak_from_this();
    // This copy keeps the executor alive through the call even if a completion that runs inside it
    // releases the requester.
    auto executor = m_executor;
    // The argument is copied into the callback, not moved, because send receives the same object
    // by reference. The callback is mutable so that it can move the argument and the completion on
    // to the next attempt.
    send(*executor, argument,
         [weakSelf, send, argument, attemptNumber, completion = std::move(completion)](
             FileLockRequestResult<T> result, std::optional<int> httpStatus) mutable {
             auto self = weakSelf.lock();
             if (!self)
                 return;
             // The order matters: error() may be read only when the result holds no value.
             if (result || !self->shouldRetry(attemptNumber, httpStatus, result.error())) {
                 completion(std::move(result));
                 return;
             }
             self->attempt<T, Argument>(send, std::move(argument), attemptNumber + 1, std::move(completion));
         });
}

void FileLocksRequester::lock(const std::string& path, StatusCompletion completion)
{
    // The template arguments must be written out, since they cannot be deduced from a lambda. The
    // lambda must capture nothing, or it would not convert to the function pointer that Sender is.
    attempt<FileLockStatus, std::string>(
        [](FileLocksRequestExecutor& executor, const std::string& path,
           std::function<void(FileLockRequestResult<FileLockStatus>, std::optional<int>)> done) {
            executor.lock(path, std::move(done));
        },
        path, 0, std::move(completion));
}

void FileLocksRequester::unlock(const FileLock& lock, StatusCompletion completion)
{
    attempt<FileLockStatus, FileLock>(
        [](FileLocksRequestExecutor& executor, const FileLock& lock,
           std::function<void(FileLockRequestResult<FileLockStatus>, std::optional<int>)> done) {
            executor.unlock(lock, std::move(done));
        },
        lock, 0, std::move(completion));
}

void FileLocksRequester::renew(const FileLock& lock, StatusCompletion completion)
{
    attempt<FileLockStatus, FileLock>(
        [](FileLocksRequestExecutor& executor, const FileLock& lock,
           std::function<void(FileLockRequestResult<FileLockStatus>, std::optional<int>)> done) {
            executor.renew(lock, std::move(done));
        },
        lock, 0, std::move(completion));
}

void FileLocksRequester::fetchStatus(const std::string& path, StatusCompletion completion)
{
    attempt<FileLockStatus, std::string>(
        [](FileLocksRequestExecutor& executor, const std::string& path,
           std::function<void(FileLockRequestResult<FileLockStatus>, std::optional<int>)> done) {
            executor.fetchStatus(path, std::move(done));
        },
        path, 0, std::move(completion));
}

void FileLocksRequester::fetchStatuses(const std::string& directory, StatusesCompletion completion)
{
    attempt<FileLockStatusesByName, std::string>(
        [](FileLocksRequestExecutor& executor, const std::string& directory,
           std::function<void(FileLockRequestResult<FileLockStatusesByName>, std::optional<int>)> done) {
            executor.fetchStatuses(directory, std::move(done));
        },
        directory, 0, std::move(completion));
}

}  // namespace locking

// Puts the host's request executor behind a retry rule: a failed request is repeated at once, up to a
// limit, while the failure looks transient (an unknown error that is neither offline-like nor answered
// with 403, 404 or 423).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Locking/FileLocksRequestExecutor.h"

namespace locking {

// Owned (shared) by the gateway's components. Thread-safe: immutable after construction; the state of a
// request lives in its completion. Completions run on the executor's callback thread; when the requester
// is gone by then, the caller's completion is dropped.
class FileLocksRequester : public std::enable_shared_from_this<FileLocksRequester> {
public:
    using StatusCompletion = std::function<void(FileLockRequestResult<FileLockStatus>)>;
    using StatusesCompletion = std::function<void(FileLockRequestResult<FileLockStatusesByName>)>;

    // Not connected, connection lost, timed out, cannot find host, cannot connect to host.
    static const std::vector<std::int64_t>& defaultAcceptedErrorCodes();

    static std::shared_ptr<FileLocksRequester> create(std::int64_t limitOfRetries,
                                                      std::shared_ptr<FileLocksRequestExecutor> executor,
                                                      std::vector<std::int64_t> acceptedErrorCodes =
                                                          defaultAcceptedErrorCodes());

    void lock(const std::string& path, StatusCompletion completion);
    void unlock(const FileLock& lock, StatusCompletion completion);
    void renew(const FileLock& lock, StatusCompletion completion);
    void fetchStatus(const std::string& path, StatusCompletion completion);
    void fetchStatuses(const std::string& directory, StatusesCompletion completion);

    bool shouldRetry(std::int64_t attempt, std::optional<int> httpStatus, const FileLockingRequestError& error) const;

private:
    FileLocksRequester(std::int64_t limitOfRetries, std::shared_ptr<FileLocksRequestExecutor> executor,
                       std::vector<std::int64_t> acceptedErrorCodes);

    template <typename T, typename Argument>
    using Sender = void (*)(FileLocksRequestExecutor&, const Argument&,
                            std::function<void(FileLockRequestResult<T>, std::optional<int>)>);

    template <typename T, typename Argument>
    void attempt(Sender<T, Argument> send, Argument argument, std::int64_t attemptNumber,
                 std::function<void(FileLockRequestResult<T>)> completion);

    // Set once in the constructor.
    std::int64_t m_limitOfRetries;
    std::shared_ptr<FileLocksRequestExecutor> m_executor;
    std::vector<std::int64_t> m_acceptedErrorCodes;
};

}  // namespace locking

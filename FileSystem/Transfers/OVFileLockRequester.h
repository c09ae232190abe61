// Fetches the cloud metadata of one file (lock information included) through the backend dispatcher and
// retries transient failures: up to six attempts, waiting 1, 2, 3, 4 and 5 seconds before attempts 2 to 6.
// A 200, 403, 404 or 423 answer and a lost or missing connection are passed on at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Dispatch/Mutex.h"

// The answer handed to the completion.
struct OVResponseObject {
    std::string url;
    int statusCode = 0;  // 0 when there was no response
    Bytes data;          // empty on failure
    std::optional<Error> error;
};

// Thread-safe. Serves one request at a time; a pending retry holds it weakly, so it lives only as long as
// its caller holds it. The completion runs on the dispatcher's threads or a global queue, never on the
// caller's thread: a caller may block its own thread until it runs.
class OVFileLockRequester : public std::enable_shared_from_this<OVFileLockRequester> {
public:
    using Completion = std::function<void(const OVResponseObject& response)>;

    static constexpr unsigned kMaximumAttempts = 6;

    // retryDelayUnit: the delay before attempt n + 1 is n units (one second in the daemon).
    static std::shared_ptr<OVFileLockRequester> create(std::shared_ptr<OVBackendService> backend,
                                                       std::chrono::milliseconds retryDelayUnit = std::chrono::seconds(1));

    // `timeout`: how long each attempt waits for the service (the request's own time-out when none).
    void requestMetadata(const std::string& path, Completion completion,
                         std::optional<std::chrono::duration<double>> timeout = std::nullopt);
    void sendRequest(RequestPtr request, Completion completion);

    static bool isRequestRetryRequired(int statusCode);
    unsigned retryNumber() const;

private:
    OVFileLockRequester(std::shared_ptr<OVBackendService> backend, std::chrono::milliseconds retryDelayUnit);
    void post(RequestPtr request, std::shared_ptr<Completion> completion);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
    const std::chrono::milliseconds m_retryDelayUnit;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    unsigned m_retryNumber GUARDED_BY(m_mutex) = 0;
};

// Hands out a new requester over the daemon's dispatcher for each lookup. Thread-safe.
class OVRequesterFactory {
public:
    explicit OVRequesterFactory(std::shared_ptr<OVBackendService> backendsDispatcher,
                                std::chrono::milliseconds retryDelayUnit = std::chrono::seconds(1))
        : m_backendsDispatcher(std::move(backendsDispatcher)), m_retryDelayUnit(retryDelayUnit)
    {
    }
    std::shared_ptr<OVFileLockRequester> fileLockRequester() const
    {
        return OVFileLockRequester::create(m_backendsDispatcher, m_retryDelayUnit);
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backendsDispatcher;
    const std::chrono::milliseconds m_retryDelayUnit;
};

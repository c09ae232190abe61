// The locking engine's five requests performed through the daemon's backend: lock, unlock and renew
// as file actions, the status of one file from its metadata and the locks of a folder. A lock request
// answered 423 reports the lock that stands in the way.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Locking/FileLocksRequestExecutor.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Thread-safe: holds only values set in the constructor; callbacks capture no reference to it, so requests
// in flight may outlive it. Completions run on the backend's queues.
class LockingRequestExecutor final : public locking::FileLocksRequestExecutor {
public:
    // The names of the applications that hold the path open; sent with lock requests.
    using ProcessesProvider = std::function<std::vector<std::string>(const std::string& path)>;
    using CurrentDate = std::function<locking::TimePoint()>;

    static constexpr std::chrono::seconds kDefaultLockTimeout{360};

    LockingRequestExecutor(std::string userId, std::shared_ptr<OVBackendService> backend,
                           std::chrono::seconds lockTimeout, ProcessesProvider processesProvider,
                           CurrentDate currentDate);

    void lock(const std::string& path, StatusCompletion completion) override;
    void unlock(const locking::FileLock& lock, StatusCompletion completion) override;
    void renew(const locking::FileLock& lock, StatusCompletion completion) override;
    void fetchStatus(const std::string& path, StatusCompletion completion) override;
    void fetchStatuses(const std::string& directory, StatusesCompletion completion) override;

private:
    void sendLock(const std::string& path, const std::string& token, StatusCompletion completion);
    // The status of a lock as the service describes it: {"lockedBy": id, ...}.
    static locking::FileLockStatus remoteStatus(const std::string& path, const nlohmann::json& lock);

    // Set once in the constructor.
    const std::string m_userId;
    const std::shared_ptr<OVBackendService> m_backend;
    const std::chrono::seconds m_lockTimeout;
    const ProcessesProvider m_processesProvider;
    const CurrentDate m_currentDate;
};

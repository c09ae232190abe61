// The locking engine's five requests performed through a drive's backend, for both programs: lock, unlock
// and renew as file actions, the lock information of one file and the locked files of a folder. Each
// answer becomes the engine's lock status or request error; nothing is kept, retried or logged here (the
// backend's retry policy and the engine do that).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Locking/FileLocksRequestExecutor.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Thread-safe: holds only values set in the constructor; each request's callbacks capture what they need,
// so a request in flight completes even when the executor is released meanwhile. Completions run on the
// backend's callback queue; only the refusal of another party's lock (invalidOwner) completes at once, on
// the caller's thread. The processes provider is asked on the caller's thread.
class LockingRequestExecutor final : public locking::FileLocksRequestExecutor {
public:
    // `lockingProcessesWithPath`: the names of the applications whose open handles of the path lock it,
    // each once (the daemon's file-handle provider); none in the application.
    using ProcessesProvider = std::function<std::vector<std::string>(const std::string& path)>;
    using CurrentDateProvider = std::function<locking::TimePoint()>;

    static constexpr std::chrono::seconds kDaemonLockTimeout{360};
    static constexpr std::chrono::seconds kApplicationLockTimeout{60};

    // userId: the drive user's id as decimal text (empty when none); kept, read by no request.
    // defaultTimeout: the lock lifetime that lock and renewal ask for, in whole seconds.
    // currentDateProvider: the clock (empty: the system clock).
    LockingRequestExecutor(std::string userId, std::shared_ptr<OVBackendService> backend,
                           std::chrono::seconds defaultTimeout, ProcessesProvider processesProvider,
                           CurrentDateProvider currentDateProvider);

    // Success `locked` with the own lock (the granted token and lifetime, locked now); a 423 answer is the
    // failure `locked` with the other owner's lock; anything else `unknown`.
    void lock(const std::string& path, StatusCompletion completion) override;
    // Success `unlocked` also for 403, 404 and 423; a remote lock is refused with `invalidOwner`.
    void unlock(const locking::FileLock& lock, StatusCompletion completion) override;
    // Success `locked` with the new token and lifetime and the first time of locking; a remote lock is
    // refused with `invalidOwner`.
    void renew(const locking::FileLock& lock, StatusCompletion completion) override;
    // 404: `unlocked`; an owner-less lock is held by the unknown owner.
    void fetchStatus(const std::string& path, StatusCompletion completion) override;
    // The listed files of the folder by name, all `locked`; files not listed are absent.
    void fetchStatuses(const std::string& directory, StatusesCompletion completion) override;

    const std::string& userId() const { return m_userId; }
    // The owner of a lock the service reports without one: id "-1", "Unknown" "User", e-mail "unknown".
    static const locking::FileLockOwner& unknownOwner();

private:
    void sendLock(const std::string& path, const std::string& token, std::optional<locking::TimePoint> lockedAt,
                  StatusCompletion completion);

    // Set once in the constructor.
    const std::string m_userId;
    const std::shared_ptr<OVBackendService> m_backend;
    const std::chrono::seconds m_defaultTimeout;
    const ProcessesProvider m_processesProvider;
    const CurrentDateProvider m_currentDateProvider;
};

// The daemon's one locking gateway: wraps the locking engine with the daemon's tuning and request
// executor, pauses it while the service is unreachable (and then answers every query "not locked"),
// turns its asynchronous queries into blocking answers, and tells this user's locks from other users'.
// The virtual file system, the upload wiring and the lock-token middleware reach locks only through it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Components/Locking/CollaborationBridge.h"
#include "Components/Locking/FileLockOwnerBridge.h"
#include "FileSystem/Transfers/Locking/MissingLockFallback.h"
#include "Locking/FileLockingGateway.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Queries block the calling thread until the engine answers: never call them
// on a queue the engine needs (its debounce queue or the backend's callback queue). Command completions
// run on the engine's queues. Lock order: m_mutex only, never held while calling the engine.
class OVLockingGateway {
public:
    using LockCompletion = std::function<void(bool success, std::optional<OVFileLockOwner> owner, std::optional<Error> error)>;
    using UnlockCompletion = std::function<void(bool success, std::optional<Error> error)>;
    using ExpirationHandler = std::function<void(const std::string& path)>;
    // A file's lock as the engine has it in memory.
    struct KnownLockState {
        std::optional<OVFileLockOwner> otherUsersOwner;  // what remoteFileLockOwner answers
        bool collaborationActive = false;                // what isFileCollaborationActive answers
    };

    // userId: the drive user's id as decimal text. The engine starts paused unless connectionAvailable.
    OVLockingGateway(std::string userId, std::shared_ptr<locking::FileLockingGateway> gateway, bool connectionAvailable);

    // Commands.
    void lockFile(const std::string& path, ExpirationHandler expirationHandler, LockCompletion completion);
    void unlockFile(const std::string& path, UnlockCompletion completion);
    void markLocked(const std::string& path, const OVFileLockOwner& owner, const std::optional<OVCollaboration>& collaboration);
    void markUnlocked(const std::string& path);
    // The connection monitor's verdict: interface and sync on, and the cloud reachable. Resumes or pauses
    // the engine when it changed.
    void setConnectionAvailable(bool available);

    // Blocking queries.
    bool isFileLocked(const std::string& path, MissingLockFallback fallback,
                      CacheValidation validation = CacheValidation::check);
    bool isFileLockedByOtherUser(const std::string& path, MissingLockFallback fallback,
                                 CacheValidation validation = CacheValidation::check);
    std::optional<OVFileLockOwner> remoteFileLockOwner(const std::string& path, MissingLockFallback fallback,
                                                       CacheValidation validation = CacheValidation::check);
    bool isFileLockedByCurrentUser(const std::string& path, MissingLockFallback fallback);
    bool isFileCollaborationActive(const std::string& path, MissingLockFallback fallback);
    // Non-blocking, never asks the service: what remoteFileLockOwner(path, fallback, validation) and
    // isFileCollaborationActive(path, assumeUnlocked) would answer now, when the engine has the path's
    // status in memory; none when the owner's query would have to ask the service. Without a connection
    // nothing is locked.
    std::optional<KnownLockState> knownLockState(const std::string& path, MissingLockFallback fallback,
                                                 CacheValidation validation = CacheValidation::check) const;
    // The token of a lock this client holds on the path; none for a remote lock or no lock.
    std::optional<std::string> lockToken(const std::string& path, MissingLockFallback fallback, CacheValidation validation);
    // Non-blocking.
    bool isFileLockScheduled(const std::string& path) const;
    bool isFileUnlockScheduled(const std::string& path) const;

    bool connectionAvailable() const;

private:
    std::optional<locking::FileLock> remoteLock(const std::string& path, MissingLockFallback fallback,
                                                CacheValidation validation);
    std::optional<OVFileLockOwner> otherUsersOwner(const std::optional<locking::FileLock>& lock) const;

    // Set once in the constructor.
    const std::string m_userId;
    const std::shared_ptr<locking::FileLockingGateway> m_gateway;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_connectionAvailable GUARDED_BY(m_mutex) = false;
};

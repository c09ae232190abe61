/*
 * Answers lock questions for the daemon by passing them to the engine and reading the replies in
 * terms of one user, m_userId. The boolean and owner queries narrow down what isFileLocked or
 * remoteLock returns, and both of those check the connection flag first, wait on a future and
 * treat failure or time-out as no lock. Commands go straight to the engine and report through
 * callbacks. The connection flag is the one piece of mutable state, guarded by m_mutex and kept in
 * step with the engine's pause and resume.
 */
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"

#include <future>

namespace {
// A query waits for the engine at most this long; the engine's own requests time out well before.
constexpr auto kQueryTimeout = std::chrono::minutes(5);

OVFileLockOwner ownerOf(const locking::FileLockOwner& owner)
{
    return FileLockOwnerBridge::fromEngine(owner);
}
}  // namespace

// The flag takes its starting value here, so a later setConnectionAvailable(true) would see no
// change and return early. That is why an engine that starts with a connection has to be resumed
// in this constructor.
OVLockingGateway::OVLockingGateway(std::string userId, std::shared_ptr<locking::FileLockingGateway> gateway,
                                   bool connectionAvailable)
    : m_userId(std::move(userId)), m_gateway(std::move(gateway)), m_connectionAvailable(connectionAvailable)
{
    if (connectionAvailable)
        m_gateway->resume();
}

// Repeated verdicts with the same value stop at the comparison, so the engine is told about
// changes only. The inner scope releases the mutex before the engine is called, so engine work
// that leads back to connectionAvailable() finds it free.
void OVLockingGateway::setConnectionAvailable(bool available)
{
    {
        MutexLock lock(m_mutex);
        if (m_connectionAvailable == available)
            return;
        m_connectionAvailable = available;
    }
    if (available)
        m_gateway->resume();
    else
        m_gateway->pause();
}

bool OVLockingGateway::connectionAvailable() const
{
    MutexLock lock(m_mutex);
    return m_connectionAvailable;
}

// None covers three cases: no lock, a lock without a remote part, and a remote lock whose owner id
// equals m_userId. With user "42", a remote lock owned by "42" gives none and one owned by "77"
// gives that owner. Ids are compared as text, so both sides must use the same form.
std::optional<OVFileLockOwner> OVLockingGateway::otherUsersOwner(const std::optional<locking::FileLock>& lock) const
{
    if (!lock)
        return std::nullopt;
    const auto* remote = lock->remote();
    if (!remote || remote->owner.id == m_userId)
        return std::nullopt;
    return ownerOf(remote->owner);
}

void OVLockingGateway::lockFile(const std::string& path, ExpirationHandler expirationHandler, LockCompletion completion)
{
    // Copied so that the completion holds no reference to this object and can still run after the
    // gateway is gone.
    std::string userId = m_userId;
    m_gateway->lockFile(
        path,
        [expirationHandler = std::move(expirationHandler)](const locking::FileLock& lock) {
            if (expirationHandler)
                expirationHandler(lock.path());
        },
        [completion = std::move(completion), userId](const locking::FileLockingResult<void>& result) {
            if (result) {
                completion(true, std::nullopt, std::nullopt);
                return;
            }
            // Two kinds of failure can name the lock in the way: a request error and
            // AlreadyLocked. The pointer borrows from the result, so the owner is copied out
            // before the completion gets it. A blocking lock of this same user still fails with an
            // error, but without an owner.
            const locking::FileLock* blocking = nullptr;
            if (const auto* failed = result.error().requestError())
                blocking = failed->lockedBy();
            else if (const auto* already = std::get_if<locking::FileLockingError::AlreadyLocked>(&result.error().value()))
                blocking = &already->lock;
            std::optional<OVFileLockOwner> owner;
            if (blocking && blocking->remote() && blocking->remote()->owner.id != userId)
                owner = ownerOf(blocking->remote()->owner);
            completion(false, owner, result.error().toError());
        });
}

void OVLockingGateway::unlockFile(const std::string& path, UnlockCompletion completion)
{
    m_gateway->unlockFile(path, [completion = std::move(completion)](const locking::FileLockingResult<void>& result) {
        if (result)
            completion(true, std::nullopt);
        else
            completion(false, result.error().toError());
    });
}

void OVLockingGateway::markLocked(const std::string& path, const OVFileLockOwner& owner,
                                  const std::optional<OVCollaboration>& collaboration)
{
    // The listing gives an empty e-mail for an owner without one.
    std::optional<std::string> email = owner.email && !owner.email->empty() ? owner.email : std::nullopt;
    locking::FileLockOwner engineOwner{owner.id, owner.firstName, owner.lastName, email};
    std::optional<locking::Collaboration> engineCollaboration;
    if (collaboration)
        engineCollaboration = collaboration->toEngine();
    m_gateway->markLocked(path, engineOwner, engineCollaboration);
}

void OVLockingGateway::markUnlocked(const std::string& path)
{
    m_gateway->markUnlocked(path);
}

// A false answer means "not locked as far as known": it also covers no connection, an engine error
// and a time-out.
bool OVLockingGateway::isFileLocked(const std::string& path, MissingLockFallback fallback, CacheValidation validation)
{
    if (!connectionAvailable())
        return false;
    // Shared with the callback because the wait below can give up first; a late answer then still
    // finds a live promise. The callback must run no more than once, since a second set_value
    // throws.
    auto done = std::make_shared<std::promise<bool>>();
    auto answer = done->get_future();
    m_gateway->fileLockStatus(path, queryOptions(fallback, validation),
                              [done](const locking::FileLockingResult<locking::FileLockStatus>& result) {
                                  done->set_value(result && result->isLocked());
                              });
    // The order matters: get() runs only once the future is ready, otherwise it would block past
    // the time limit.
    return answer.wait_for(kQueryTimeout) == std::future_status::ready && answer.get();
}

// Common source of the owner, collaboration and token queries. The result may be a lock held by
// this client as well as a remote one, so callers test remote() or local() before using the
// details.
std::optional<locking::FileLock> OVLockingGateway::remoteLock(const std::string& path, MissingLockFallback fallback,
                                                              CacheValidation validation)
{
    if (!connectionAvailable())
        return std::nullopt;
    auto done = std::make_shared<std::promise<std::optional<locking::FileLock>>>();
    auto answer = done->get_future();
    m_gateway->remoteFileLock(path, queryOptions(fallback, validation),
                              [done](const locking::FileLockingResult<std::optional<locking::FileLock>>& result) {
                                  // A failed request and a successful answer without a lock both
                                  // become none.
                                  done->set_value(result ? *result : std::nullopt);
                              });
    if (answer.wait_for(kQueryTimeout) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

bool OVLockingGateway::isFileLockedByOtherUser(const std::string& path, MissingLockFallback fallback,
                                               CacheValidation validation)
{
    return otherUsersOwner(remoteLock(path, fallback, validation)).has_value();
}

std::optional<OVFileLockOwner> OVLockingGateway::remoteFileLockOwner(const std::string& path, MissingLockFallback fallback,
                                                                     CacheValidation validation)
{
    return otherUsersOwner(remoteLock(path, fallback, validation));
}

// The file must be locked and have no foreign owner. A lock without a remote part therefore counts
// as this user's, and so does a remote lock carrying this user's id, for instance one taken on
// another device.
bool OVLockingGateway::isFileLockedByCurrentUser(const std::string& path, MissingLockFallback fallback)
{
    if (!isFileLocked(path, fallback))
        return false;
    return !remoteFileLockOwner(path, fallback).has_value();
}

bool OVLockingGateway::isFileCollaborationActive(const std::string& path, MissingLockFallback fallback)
{
    // Validation is skipped because a cached status is good enough here, whatever its age.
    auto lock = remoteLock(path, fallback, CacheValidation::skip);
    return lock && lock->remote() && lock->remote()->collaboration.has_value();
}

std::optional<OVLockingGateway::KnownLockState> OVLockingGateway::knownLockState(const std::string& path,
                                                                                MissingLockFallback fallback,
                                                                                CacheValidation validation) const
{
    // An empty state is a definite "not locked", unlike the none returned below, which tells the
    // caller that only a blocking query can answer.
    if (!connectionAvailable())
        return KnownLockState{};
    auto status = m_gateway->knownFileLockStatus(path, queryOptions(fallback, validation));
    if (!status)
        return std::nullopt;
    // The co-editing query skips the cache's validity and assumes unlocked: it has at least this status.
    auto collaboration = m_gateway->knownFileLockStatus(
        path, queryOptions(MissingLockFallback::assumeUnlocked, CacheValidation::skip));
    const locking::FileLock* shared = collaboration ? collaboration->lock() : nullptr;
    KnownLockState state;
    // The lock is copied into an optional, so the same ownership rule applies here as in
    // remoteFileLockOwner.
    state.otherUsersOwner = otherUsersOwner(status->lock() ? std::optional(*status->lock()) : std::nullopt);
    state.collaborationActive = shared && shared->remote() && shared->remote()->collaboration.has_value();
    return state;
}

std::optional<std::string> OVLockingGateway::lockToken(const std::string& path, MissingLockFallback fallback,
                                                       CacheValidation validation)
{
    auto lock = remoteLock(path, fallback, validation);
    if (!lock || !lock->local())
        return std::nullopt;
    return lock->local()->token;
}

// Asks the engine directly without looking at the connection flag, so work queued while offline
// can still be reported.
bool OVLockingGateway::isFileLockScheduled(const std::string& path) const
{
    return m_gateway->isFileLockScheduled(path);
}

bool OVLockingGateway::isFileUnlockScheduled(const std::string& path) const
{
    return m_gateway->isFileUnlockScheduled(path);
}

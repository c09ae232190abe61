/*
 * Keeps own locks by full path in one table and other statuses by directory and item name in
 * another, both under one mutex. storeEntryLocked() chooses the table for each stored status, and
 * lockStatus() looks at own locks first, then at the named entry, then at the directory's answer
 * for unlisted names. Each change takes its time stamp before locking and tells the listener, if
 * there is one, after unlocking.
 */
#include "Locking/FileLocksStorage.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Collections/CaseInsensitiveSet.h"

namespace locking {

std::shared_ptr<FileLocksStorage> FileLocksStorage::create(std::shared_ptr<FileLocksStorageListener> listener,
                                                           CurrentDateProvider currentDateProvider)
{
    return std::shared_ptr<FileLocksStorage>(new FileLocksStorage(std::move(listener), std::move(currentDateProvider)));
}

CurrentDateProvider FileLocksStorage::systemClock()
{
    return [] { return std::chrono::system_clock::now(); };
}

FileLocksStorage::FileLocksStorage(std::shared_ptr<FileLocksStorageListener> listener,
                                   CurrentDateProvider currentDateProvider)
    : m_currentDateProvider(std::move(currentDateProvider)), m_listener(std::move(listener))
{
}

FileLocksStorage::Directory& FileLocksStorage::directoryLocked(const std::string& directory)
{
    Directory* found = m_storage.find(directory);
    // A directory gets its empty record on first use, so callers can rely on the reference;
    // unlisted stays empty until a whole-directory answer arrives.
    if (!found) {
        m_storage.set(directory, Directory());
        found = m_storage.find(directory);
    }
    return *found;
}

void FileLocksStorage::storeEntryLocked(const FileLockStatus& status, const std::string& directory,
                                        const std::string& name, const FileLocksStoragePolicy& policy, TimePoint now)
{
    const FileLock* lock = status.lock();
    // An own lock goes in without the policy, because its own timeout limits how long it is
    // believed. A lock held by someone else is cached like any other status.
    if (lock && lock->isLocal()) {
        m_localLocks.set(CloudPath::join(directory, name), LocalLock{*lock, now});
        return;
    }
    directoryLocked(directory).entries.set(name, Entry{status, now, policy});
}

void FileLocksStorage::storeLockStatus(const FileLockStatus& status, const std::string& path,
                                       const FileLocksStoragePolicy& policy)
{
    TimePoint now = m_currentDateProvider();
    {
        MutexLock lock(m_mutex);
        storeEntryLocked(status, CloudPath::parent(path), CloudPath::lastComponent(path), policy, now);
    }
    if (m_listener)
        m_listener->didStoreLockStatus(status, path, policy, now);
}

void FileLocksStorage::storeLockStatuses(const FileLockStatusesByName& statuses, const std::string& directory,
                                         const FileLocksStoragePolicy& policy)
{
    TimePoint now = m_currentDateProvider();
    {
        MutexLock lock(m_mutex);
        CanonicalCaseInsensitiveSet given;
        // The names are copied before the loop below adds new ones to the same directory.
        std::vector<std::string> previous;
        if (const Directory* cached = m_storage.find(directory))
            previous = cached->entries.keys();
        for (const auto& [name, status] : statuses) {
            storeEntryLocked(status, directory, name, policy, now);
            given.insert(name);
        }
        // The service lists only locked items: a cached item it left out is unlocked now.
        for (const auto& name : previous) {
            // lockStatus() prefers a named entry to unlisted, so an old locked entry left in place
            // would hide the new answer. With a and b cached and an answer listing b and c, a is
            // rewritten as unlocked, b and c take the listed statuses, and a later question about
            // d falls to unlisted.
            if (!given.contains(name))
                storeEntryLocked(FileLockStatus::unlocked(), directory, name, policy, now);
        }
        // And so is every name it did not list that nothing was cached of: the next file of the
        // directory is answered without a question of its own.
        directoryLocked(directory).unlisted = Entry{FileLockStatus::unlocked(), now, policy};
    }
    if (m_listener)
        m_listener->didStoreLockStatuses(statuses, directory, policy, now);
}

void FileLocksStorage::clearLockStatus(const std::string& path)
{
    {
        MutexLock lock(m_mutex);
        m_storage.remove(path);
        m_localLocks.remove(path);
    }
    if (m_listener)
        m_listener->didClearLockStatus(path);
}

void FileLocksStorage::clearRemoteLockStatuses()
{
    {
        MutexLock lock(m_mutex);
        // Own locks live in m_localLocks and survive this; the unlisted answers go with their
        // directories.
        m_storage.removeAll();
    }
    if (m_listener)
        m_listener->didClearRemoteLockStatuses();
}

std::optional<FileLockStatus> FileLocksStorage::lockStatus(const std::string& path, bool skipCacheValidation) const
{
    TimePoint now = m_currentDateProvider();
    MutexLock lock(m_mutex);
    if (const LocalLock* own = m_localLocks.find(path)) {
        Seconds elapsed = now - own->timestamp;
        // The timeout applies even with skipCacheValidation, which concerns cached entries only.
        if (elapsed <= own->lock.timeout())
            return FileLockStatus::locked(own->lock);
        return std::nullopt;
    }
    const Directory* directory = m_storage.find(CloudPath::parent(path));
    if (!directory)
        return std::nullopt;
    const Entry* entry = directory->entries.find(CloudPath::lastComponent(path));
    if (!entry && directory->unlisted)
        entry = &*directory->unlisted;
    if (!entry)
        return std::nullopt;
    if (!skipCacheValidation && !entry->policy.isValid(now - entry->timestamp))
        return std::nullopt;
    // entry points into the table, so the status is copied out while the mutex is still held.
    return entry->status;
}

std::vector<FileLock> FileLocksStorage::expiredLocks() const
{
    TimePoint now = m_currentDateProvider();
    MutexLock lock(m_mutex);
    std::vector<FileLock> expired;
    for (const auto& element : m_localLocks) {
        Seconds elapsed = now - element.value.timestamp;
        // Strictly greater, the exact opposite of the test in lockStatus(): a lock is still good
        // at the very second of its timeout. Expired locks are only listed here, not removed.
        if (elapsed > element.value.lock.timeout())
            expired.push_back(element.value.lock);
    }
    return expired;
}

std::vector<FileLock> FileLocksStorage::expiringLocks(Seconds margin) const
{
    TimePoint now = m_currentDateProvider();
    MutexLock lock(m_mutex);
    std::vector<FileLock> expiring;
    for (const auto& element : m_localLocks) {
        Seconds elapsed = now - element.value.timestamp;
        Seconds timeout = element.value.lock.timeout();
        // With a timeout of 600 seconds and a margin of 60, a lock is listed when more than 540
        // and up to 600 seconds have passed; beyond that expiredLocks() reports it, so no lock
        // meets both tests at the same moment. A margin above the timeout lists every lock that
        // has not expired.
        if (elapsed <= timeout && elapsed > timeout - margin)
            expiring.push_back(element.value.lock);
    }
    return expiring;
}

}  // namespace locking

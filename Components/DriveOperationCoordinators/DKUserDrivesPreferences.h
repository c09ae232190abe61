// The per-drive flag that says whether a drive is reconnected at the next start (true when never stored),
// as the drive operations use it. The application keeps the flags in its user defaults
// ("OrvaneConnect-Drives-ShouldReconnect-<id>"); UserDrivesPreferencesAdapter wraps that store.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Common/Models/Drive.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods.
class DriveReconnectPreferences {
public:
    virtual ~DriveReconnectPreferences() = default;
    virtual bool shouldReconnect(const Drive& drive) const = 0;
    virtual void setShouldReconnect(bool shouldReconnect, const Drive& drive) = 0;
    virtual void removeShouldReconnectForDrive(const Drive& drive) = 0;
};

// Forwards to any store with the same three operations (the user-defaults store of the user preferences),
// so the drive operations do not depend on where the flags are kept. Thread-safe when Store is.
template <typename Store>
class UserDrivesPreferencesAdapter final : public DriveReconnectPreferences {
public:
    explicit UserDrivesPreferencesAdapter(std::shared_ptr<Store> store) : m_store(std::move(store)) {}
    bool shouldReconnect(const Drive& drive) const override { return m_store->shouldReconnect(drive); }
    void setShouldReconnect(bool shouldReconnect, const Drive& drive) override
    {
        m_store->setShouldReconnect(shouldReconnect, drive);
    }
    void removeShouldReconnectForDrive(const Drive& drive) override { m_store->removeShouldReconnectForDrive(drive); }

private:
    // Set once in the constructor.
    const std::shared_ptr<Store> m_store;
};

// Kept in memory only (tests, and a process that has no user defaults).
class InMemoryUserDrivesPreferences final : public DriveReconnectPreferences {
public:
    bool shouldReconnect(const Drive& drive) const override
    {
        MutexLock lock(m_mutex);
        auto found = m_flags.find(drive.driveID());
        return found == m_flags.end() || found->second;
    }
    void setShouldReconnect(bool shouldReconnect, const Drive& drive) override
    {
        MutexLock lock(m_mutex);
        m_flags[drive.driveID()] = shouldReconnect;
    }
    void removeShouldReconnectForDrive(const Drive& drive) override
    {
        MutexLock lock(m_mutex);
        m_flags.erase(drive.driveID());
    }

private:
    mutable Mutex m_mutex;
    std::map<std::string, bool> m_flags GUARDED_BY(m_mutex);
};

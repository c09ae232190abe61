// Drive reconnect flags for tests: kept in memory, or forwarded to a store of the tests' own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Common/Models/Drive.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Platform/Dispatch/Mutex.h"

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

// Kept in memory only.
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

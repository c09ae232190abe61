// The per-drive flag that says whether a drive is reconnected at the next start (true when never stored).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "Common/Models/Drive.h"

// Thread-safe: all methods.
class OVUserDrivesPreferences {
public:
    virtual ~OVUserDrivesPreferences() = default;
    virtual bool shouldReconnect(const Drive& drive) const = 0;
    virtual void setShouldReconnect(bool shouldReconnect, const Drive& drive) = 0;
    virtual void removeShouldReconnect(const Drive& drive) = 0;
};

// In memory, until the user-defaults store takes the flags ("OrvaneConnect-Drives-ShouldReconnect-<id>").
class InMemoryUserDrivesPreferences final : public OVUserDrivesPreferences {
public:
    bool shouldReconnect(const Drive& drive) const override
    {
        std::lock_guard lock(m_mutex);
        auto found = m_flags.find(drive.driveID());
        return found == m_flags.end() || found->second;
    }
    void setShouldReconnect(bool shouldReconnect, const Drive& drive) override
    {
        std::lock_guard lock(m_mutex);
        m_flags[drive.driveID()] = shouldReconnect;
    }
    void removeShouldReconnect(const Drive& drive) override
    {
        std::lock_guard lock(m_mutex);
        m_flags.erase(drive.driveID());
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, bool> m_flags;
};

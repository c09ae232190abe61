// Remembers, for each drive, whether the application should mount it again at the next start: one
// boolean per drive in the application's user defaults under "OrvaneConnect-Drives-ShouldReconnect-<id>".
// An absent key means yes.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"

class UserDefaults;

// Interface of the reconnect choices; implementations say their thread-safety.
class OVUserDrivesPreferences {
public:
    virtual ~OVUserDrivesPreferences() = default;
    virtual bool shouldReconnect(const Drive& drive) const = 0;
    virtual void setShouldReconnect(bool value, const Drive& drive) = 0;
    virtual void removeShouldReconnectForDrive(const Drive& drive) = 0;
    // Removes every key that begins with the prefix, and nothing else.
    virtual void removeShouldReconnect() = 0;
};

// Thread-safe: all methods (each is one read or write of the user defaults, which are).
class DKUserDrivesPreferences final : public OVUserDrivesPreferences {
public:
    static constexpr const char* kKeyPrefix = "OrvaneConnect-Drives-ShouldReconnect";

    // userDefaults: the application's standard user defaults (must not be null).
    explicit DKUserDrivesPreferences(std::shared_ptr<UserDefaults> userDefaults);

    bool shouldReconnect(const Drive& drive) const override;
    void setShouldReconnect(bool value, const Drive& drive) override;
    void removeShouldReconnectForDrive(const Drive& drive) override;
    void removeShouldReconnect() override;

    // "<prefix>-<driveID>".
    static std::string shouldReconnectKeyFor(const Drive& drive);

private:
    // Set once in the constructor.
    const std::shared_ptr<UserDefaults> m_userDefaults;
};

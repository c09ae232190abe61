// Per-drive reconnect flags in the user defaults.
#include "Components/UserPreferences/DKUserDrivesPreferences.h"

#include "Common/Logger/DKLogger.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace {
// The methods that write return nothing, so a failed store or removal ends here as a log entry
// naming the key, and the caller carries on.
void logFailure(const Status& status, const std::string& key)
{
    if (!status)
        DKLogError("Cannot store the reconnect choice", (nlohmann::json{{"key", key}, {"error", status.error().message}}));
}
}  // namespace

DKUserDrivesPreferences::DKUserDrivesPreferences(std::shared_ptr<UserDefaults> userDefaults)
    : m_userDefaults(std::move(userDefaults))
{
}

std::string DKUserDrivesPreferences::shouldReconnectKeyFor(const Drive& drive)
{
    return std::string(kKeyPrefix) + "-" + drive.driveID();
}

bool DKUserDrivesPreferences::shouldReconnect(const Drive& drive) const
{
    // A null value means the key is absent, which counts as yes. Only a key that is present is
    // read as a boolean, so a stored false is the one way a drive is held back.
    auto value = m_userDefaults->objectForKey(shouldReconnectKeyFor(drive));
    return value.is_null() || m_userDefaults->boolForKey(shouldReconnectKeyFor(drive));
}

void DKUserDrivesPreferences::setShouldReconnect(bool value, const Drive& drive)
{
    std::string key = shouldReconnectKeyFor(drive);
    logFailure(m_userDefaults->setObject(key, value), key);
}

void DKUserDrivesPreferences::removeShouldReconnectForDrive(const Drive& drive)
{
    std::string key = shouldReconnectKeyFor(drive);
    logFailure(m_userDefaults->removeObject(key), key);
}

void DKUserDrivesPreferences::removeShouldReconnect()
{
    // The loop walks a copy, so removing keys does not disturb it. A removal that fails is logged
    // and the remaining keys are still tried.
    const nlohmann::json all = m_userDefaults->dictionaryRepresentation();
    for (const auto& [key, value] : all.items())
        if (key.starts_with(kKeyPrefix))
            logFailure(m_userDefaults->removeObject(key), key);
}

/*
 * Reads the five thresholds out of a JSON object and keeps them as doubles in a map under one
 * mutex. The constructor fills the map with every key, which is what lets the later at() lookups
 * succeed. An update goes through the keys one by one and ends with either all five taken from the
 * settings or all five at their defaults. snapshot() copies them under the same lock, so a reader
 * never sees a half-applied update.
 */
#include "FileSystem/Diagnostics/Analytics/DKNetworkAnalyticsConfiguration.h"

#include <array>

std::optional<double> DKNetworkAnalyticsConfigurationValue::numberFromSettings(const nlohmann::json& settings,
                                                                               const std::string& key)
{
    if (!settings.is_object())
        return std::nullopt;
    auto found = settings.find(key);
    if (found == settings.end())
        return std::nullopt;
    // A boolean is not a number to the JSON library, so it needs its own branch: true is stored as
    // 1.0 and false as 0.0.
    if (found->is_boolean())
        return found->get<bool>() ? 1.0 : 0.0;
    if (found->is_number())
        return found->get<double>();
    return std::nullopt;
}

DKNetworkAnalyticsConfigurationValue::UpdateResult DKNetworkAnalyticsConfigurationValue::updateWithSettings(
    const nlohmann::json& settings, std::optional<Error>& error)
{
    auto number = numberFromSettings(settings, m_key);
    if (!number) {
        error = Error::make(kErrorDomain, -1, "Missing value for " + m_key);
        return missing;
    }
    if (*number == m_value)
        return unchanged;
    m_value = *number;
    return changed;
}

DKNetworkAnalyticsConfiguration::DKNetworkAnalyticsConfiguration()
{
    Snapshot defaults;
    m_configuration.emplace(kMaxValueKey, DKNetworkAnalyticsConfigurationValue(kMaxValueKey, defaults.maxNetworkWarningsCount));
    m_configuration.emplace(kActivateThresholdKey, DKNetworkAnalyticsConfigurationValue(
                                                       kActivateThresholdKey, defaults.activateNetworkWarningsTreshold));
    m_configuration.emplace(kDecayKey, DKNetworkAnalyticsConfigurationValue(kDecayKey, defaults.decayNetworkWarningsCounter));
    m_configuration.emplace(kEnabledKey, DKNetworkAnalyticsConfigurationValue(kEnabledKey, 1.0));
    m_configuration.emplace(kListingThresholdKey, DKNetworkAnalyticsConfigurationValue(
                                                      kListingThresholdKey, defaults.listingNetworkWarningTreshold));
}

int DKNetworkAnalyticsConfiguration::updateWithNetworkWarningConfiguration(const nlohmann::json& settings,
                                                                           std::optional<Error>& error)
{
    // The values are read in this order; the first missing one stops the update.
    static constexpr std::array kOrder = {kMaxValueKey, kActivateThresholdKey, kDecayKey, kEnabledKey, kListingThresholdKey};
    MutexLock lock(m_mutex);
    bool anyChanged = false;
    for (const char* key : kOrder) {
        auto result = m_configuration.at(key).updateWithSettings(settings, error);
        if (result == DKNetworkAnalyticsConfigurationValue::missing) {
            // Keys earlier in the order may already hold new values, so all are put back: if the
            // decay key is missing, a maximum of 20 stored a moment ago returns to 10.
            for (auto& [name, value] : m_configuration)
                value.reset();
            return DKNetworkAnalyticsConfigurationValue::missing;
        }
        anyChanged = anyChanged || result == DKNetworkAnalyticsConfigurationValue::changed;
    }
    return anyChanged ? DKNetworkAnalyticsConfigurationValue::changed : DKNetworkAnalyticsConfigurationValue::unchanged;
}

DKNetworkAnalyticsConfiguration::Snapshot DKNetworkAnalyticsConfiguration::snapshot() const
{
    MutexLock lock(m_mutex);
    // Any nonzero number counts as enabled, so 1, true and 0.5 all read as true.
    return {valueLocked(kMaxValueKey), valueLocked(kActivateThresholdKey), valueLocked(kDecayKey),
            valueLocked(kEnabledKey) != 0, valueLocked(kListingThresholdKey)};
}

// The thresholds of the listing network analytics, from the cloud configuration's "netWarnings": five
// numbers with their defaults. A dictionary that lacks one of them puts all five back to their defaults.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

// One setting. Not locked: its configuration's lock guards it.
class DKNetworkAnalyticsConfigurationValue {
public:
    static constexpr const char* kErrorDomain = "com.orvane.analytics";
    enum UpdateResult : int { changed = 0, unchanged = 1, missing = 2 };

    DKNetworkAnalyticsConfigurationValue(std::string key, double defaultValue)
        : m_key(std::move(key)), m_defaultValue(defaultValue), m_value(defaultValue)
    {
    }

    // Reads the member of this key: missing (or not a number; booleans count as numbers) answers `missing`
    // and sets `error` ("Missing value for <key>"); equal to the current value `unchanged`; else stored.
    UpdateResult updateWithSettings(const nlohmann::json& settings, std::optional<Error>& error);
    void reset() { m_value = m_defaultValue; }
    // The member when it is a number or a boolean, else none.
    static std::optional<double> numberFromSettings(const nlohmann::json& settings, const std::string& key);

    const std::string& key() const { return m_key; }
    double value() const { return m_value; }
    double defaultValue() const { return m_defaultValue; }

private:
    const std::string m_key;
    const double m_defaultValue;
    double m_value;
};

// Thread-safe: all methods (m_mutex guards every value).
class DKNetworkAnalyticsConfiguration {
public:
    static constexpr const char* kMaxValueKey = "netWarnCounterMaxValue";
    static constexpr const char* kActivateThresholdKey = "netWarnCounterActivateThreshold";
    static constexpr const char* kDecayKey = "netWarnCounterDecayMs";
    static constexpr const char* kEnabledKey = "netWarnCounterEnabled";
    static constexpr const char* kListingThresholdKey = "netWarnListingThresholdMs";

    // The five values as one consistent copy.
    struct Snapshot {
        double maxNetworkWarningsCount = 10;
        double activateNetworkWarningsTreshold = 5;
        double decayNetworkWarningsCounter = 60000;  // milliseconds
        bool networkWarningsEnabled = true;
        double listingNetworkWarningTreshold = 5000;  // milliseconds
    };

    DKNetworkAnalyticsConfiguration();

    // 0: some value changed; 1: none changed; 2: a value was missing (all are back to their defaults and
    // `error` says which key).
    int updateWithNetworkWarningConfiguration(const nlohmann::json& settings, std::optional<Error>& error);
    Snapshot snapshot() const;

private:
    double valueLocked(const char* key) const REQUIRES(m_mutex) { return m_configuration.at(key).value(); }

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::map<std::string, DKNetworkAnalyticsConfigurationValue> m_configuration GUARDED_BY(m_mutex);
};

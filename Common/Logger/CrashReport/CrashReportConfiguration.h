// Who and what is running, for crash reports: the installation's device id, one entry per account with
// its sample rate, and the build's source revision. The application publishes it in the app-group
// user defaults under OVUserDefaultsKeys::crashReportConfigurationKey; every process reads it from there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct CrashReportAccount {
    std::string username;
    std::string domain;
    double sampleRate = 0;

    bool operator==(const CrashReportAccount&) const = default;
};

struct CrashReportConfiguration {
    std::string deviceID;
    std::vector<CrashReportAccount> accounts;
    std::string gitRevision;

    // The smallest account sample rate; 1 without accounts.
    double minimumSampleRate() const;
    bool operator==(const CrashReportConfiguration&) const = default;

    nlohmann::json toDictionary() const;
    // None when a key is missing or holds a value of the wrong kind.
    static std::optional<CrashReportConfiguration> fromDictionary(const nlohmann::json& dictionary);
};

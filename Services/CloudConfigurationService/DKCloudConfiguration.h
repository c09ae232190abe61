// One account's cloud configuration: the fixed set of keys the client knows, the rules for accepting a
// reply (eight keys are required), taking its values, the plain dictionary that is stored and sent to
// the other processes, and the typed readers with their defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Constants/OVAnalyticsEventTimeInterval.h"
#include "Common/Models/Drive.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationItem.h"

// Filled once by parseConfiguration, then only read. Thread-safe: all methods.
class DKCloudConfiguration {
public:
    // The default of "localReadEventPeriod": the local-read events period of the analytics table.
    static constexpr double kDefaultLocalReadEventPeriod = OVAnalyticsEventTimeInterval::localReadEventsPeriod.count();

    // domain: the actual domain URL text of the account's drives; userID: their user id.
    DKCloudConfiguration(std::string domain, std::int64_t userID);
    // The key of a drive's configuration: its actual domain URL text (its domain URL text when it has
    // none) and its user id (0 when unknown).
    static std::string domainForDrive(const Drive& drive);
    static std::int64_t userIDForDrive(const Drive& drive);

    // False at once when a required key is missing (a JSON null counts as present).
    bool validate(const nlohmann::json& reply) const;
    // Validates, then every item takes the reply's entry (none when absent); false (nothing changed)
    // for a rejected reply or one that is not an object.
    bool parseConfiguration(const nlohmann::json& reply);
    // Key -> value of every item that has a value.
    nlohmann::json cloudConfiguration() const;

    const std::string& domain() const { return m_domain; }
    std::int64_t userID() const { return m_userID; }
    // The 27 items in creation order.
    const std::vector<std::shared_ptr<DKCloudConfigurationItem>>& items() const { return m_items; }
    std::optional<nlohmann::json> valueFor(const std::string& key) const;

    // Readers; a value of another kind than the reader reads gives the default.
    bool isVortiqAvailable() const;
    bool isUpgradeNotificationsEnabled() const;
    bool canMarkFoldersForOffline() const;
    bool isLocalizationEnabled() const;
    std::optional<nlohmann::json> entitledDomains() const;
    bool isRedEnabled() const;
    bool isLocalReadEventsEnabled() const;
    bool isConnectedFoldersEnabled() const;
    std::optional<nlohmann::json> netWarnings() const;
    std::optional<nlohmann::json> syncIntervalForFileExtensions() const;
    std::optional<double> maxFileSize() const;
    bool sameSubnetPolicyEnabled() const;
    bool disableOfflineLocking() const;
    double localReadEventPeriod() const;  // seconds, 600 when absent
    std::optional<double> syncSizeLimit() const;
    std::optional<std::string> syncSizePolicy() const;
    double sentrySampleRate() const;  // 0 when absent
    std::optional<double> maxConnectivityCheckFailures() const;
    std::optional<double> connectivityCheckTimeout() const;
    bool connectivityCheckTroubleshoot() const;
    bool connectivityCheckTroubleshootRunOnlyWithDisconnects() const;
    std::optional<std::string> connectivityCheckTroubleshootApiEndpoint() const;
    std::optional<std::string> connectivityCheckTroubleshootIP() const;
    std::optional<std::string> connectivityCheckTroubleshootPublicDomain() const;

private:
    bool boolean(const char* key) const;
    std::optional<double> number(const char* key) const;
    std::optional<std::string> text(const char* key) const;

    // Set once in the constructor.
    const std::string m_domain;
    const std::int64_t m_userID;
    const std::vector<std::shared_ptr<DKCloudConfigurationItem>> m_items;
};

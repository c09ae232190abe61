// Posted on the daemon's event bus when the application reports a new cloud configuration for the drive
// ("drives_cloud_configuration_update"); the cloud events follow its event switch.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVEvent.h"

// Immutable; shared as std::shared_ptr<const OVEvent>. Values are stored as the configuration held them
// (an absent value is none, an absent switch false).
class DKCloudConfigurationUpdatedEvent : public OVEvent {
public:
    struct Values {
        std::string domain;  // the drive's actual domain URL
        std::string userID;  // the drive's user id as text
        bool redEnabled = false;
        bool localReadEventsEnabled = false;
        std::optional<nlohmann::json> maxFileSize;
        std::optional<nlohmann::json> netWarnings;
        std::optional<nlohmann::json> syncIntervalForFileExtensions;
        std::optional<nlohmann::json> syncSizeLimit;
        std::optional<nlohmann::json> syncSizePolicy;
        std::optional<nlohmann::json> sentrySampleRate;
        std::optional<nlohmann::json> maxConnectivityCheckFailures;
        std::optional<nlohmann::json> connectivityCheckTimeout;
        bool connectivityCheckTroubleshoot = false;
        std::optional<nlohmann::json> connectivityCheckTroubleshootApiEndpoint;
        std::optional<nlohmann::json> connectivityCheckTroubleshootIP;
        std::optional<nlohmann::json> connectivityCheckTroubleshootPublicDomain;
        bool connectivityCheckTroubleshootRunOnlyWithDisconnects = false;
    };

    explicit DKCloudConfigurationUpdatedEvent(Values values) : m_values(std::move(values)) {}

    // The event of one drive's configuration dictionary (keys as the service names them).
    static std::shared_ptr<const DKCloudConfigurationUpdatedEvent> eventWithConfiguration(
        const std::string& domain, const std::string& userID, const nlohmann::json& configuration)
    {
        auto value = [&](const char* key) -> std::optional<nlohmann::json> {
            if (!configuration.is_object() || !configuration.contains(key) || configuration[key].is_null())
                return std::nullopt;
            return configuration[key];
        };
        auto flag = [&](const char* key) {
            auto found = value(key);
            return found && found->is_boolean() && found->get<bool>();
        };
        Values values;
        values.domain = domain;
        values.userID = userID;
        values.redEnabled = flag("redEnabled");
        values.localReadEventsEnabled = flag("localReadEventsEnabled");
        values.maxFileSize = value("maxFileSize");
        values.netWarnings = value("netWarnSettings");
        values.syncIntervalForFileExtensions = value("syncIntervalForFileExtensions");
        values.syncSizeLimit = value("syncSizeLimit");
        values.syncSizePolicy = value("syncSizePolicy");
        values.sentrySampleRate = value("sentrySampleRateMac");
        values.maxConnectivityCheckFailures = value("maxConnectivityCheckFailures");
        values.connectivityCheckTimeout = value("connectivityCheckTimeoutSec");
        values.connectivityCheckTroubleshoot = flag("connectivityCheckTroubleshoot");
        values.connectivityCheckTroubleshootApiEndpoint = value("connectivityCheckTroubleshootApiEndpoint");
        values.connectivityCheckTroubleshootIP = value("connectivityCheckTroubleshootIP");
        values.connectivityCheckTroubleshootPublicDomain = value("connectivityCheckTroubleshootPublicDomain");
        values.connectivityCheckTroubleshootRunOnlyWithDisconnects = flag("connectivityCheckTroubleshootRunOnlyWithDisconnects");
        return std::make_shared<const DKCloudConfigurationUpdatedEvent>(std::move(values));
    }

    const std::string& domain() const { return m_values.domain; }
    const std::string& userID() const { return m_values.userID; }
    // Event delivery through the event socket allowed.
    bool redEnabled() const { return m_values.redEnabled; }
    bool localReadEventsEnabled() const { return m_values.localReadEventsEnabled; }
    // The listing-analytics settings, or none.
    const std::optional<nlohmann::json>& netWarnings() const { return m_values.netWarnings; }
    const Values& values() const { return m_values; }

private:
    // Set once in the constructor.
    const Values m_values;
};

// The in-process event the service fires after each fetched reply of an account, with the account's
// values: the new ones after an accepted reply, the stored ones (or none) after a rejected one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVEvent.h"
#include "Services/CloudConfigurationService/DKCloudConfiguration.h"

// Immutable; read on any queue.
class CloudConfigurationUpdatedEvent final : public OVEvent {
public:
    struct Values {
        std::string domain;
        std::int64_t userID = 0;
        bool redEnabled = false;
        bool localReadEventsEnabled = false;
        std::optional<double> maxFileSize;
        std::optional<nlohmann::json> netWarnings;
        std::optional<nlohmann::json> syncIntervalForFileExtensions;
        std::optional<double> syncSizeLimit;
        std::optional<std::string> syncSizePolicy;
        std::optional<double> sentrySampleRate;
        std::optional<double> maxConnectivityCheckFailures;
        std::optional<double> connectivityCheckTimeout;
        bool connectivityCheckTroubleshoot = false;
        std::optional<std::string> connectivityCheckTroubleshootApiEndpoint;
        std::optional<std::string> connectivityCheckTroubleshootIP;
        std::optional<std::string> connectivityCheckTroubleshootPublicDomain;
        bool connectivityCheckTroubleshootRunOnlyWithDisconnects = false;
    };

    explicit CloudConfigurationUpdatedEvent(Values values) : m_values(std::move(values)) {}
    // The values of the configuration, keyed by its domain and user id.
    static std::shared_ptr<const CloudConfigurationUpdatedEvent> eventWithConfiguration(const DKCloudConfiguration& configuration)
    {
        Values values;
        values.domain = configuration.domain();
        values.userID = configuration.userID();
        values.redEnabled = configuration.isRedEnabled();
        values.localReadEventsEnabled = configuration.isLocalReadEventsEnabled();
        values.maxFileSize = configuration.maxFileSize();
        values.netWarnings = configuration.netWarnings();
        values.syncIntervalForFileExtensions = configuration.syncIntervalForFileExtensions();
        values.syncSizeLimit = configuration.syncSizeLimit();
        values.syncSizePolicy = configuration.syncSizePolicy();
        values.sentrySampleRate = configuration.sentrySampleRate();
        values.maxConnectivityCheckFailures = configuration.maxConnectivityCheckFailures();
        values.connectivityCheckTimeout = configuration.connectivityCheckTimeout();
        values.connectivityCheckTroubleshoot = configuration.connectivityCheckTroubleshoot();
        values.connectivityCheckTroubleshootApiEndpoint = configuration.connectivityCheckTroubleshootApiEndpoint();
        values.connectivityCheckTroubleshootIP = configuration.connectivityCheckTroubleshootIP();
        values.connectivityCheckTroubleshootPublicDomain = configuration.connectivityCheckTroubleshootPublicDomain();
        values.connectivityCheckTroubleshootRunOnlyWithDisconnects =
            configuration.connectivityCheckTroubleshootRunOnlyWithDisconnects();
        return std::make_shared<const CloudConfigurationUpdatedEvent>(std::move(values));
    }

    const Values& values() const { return m_values; }
    // "maxFileSize" and "syncIntervalForFileExtensions", each only when set.
    nlohmann::json configuration() const
    {
        nlohmann::json dictionary = nlohmann::json::object();
        if (m_values.maxFileSize)
            dictionary["maxFileSize"] = *m_values.maxFileSize;
        if (m_values.syncIntervalForFileExtensions)
            dictionary["syncIntervalForFileExtensions"] = *m_values.syncIntervalForFileExtensions;
        return dictionary;
    }

private:
    const Values m_values;
};


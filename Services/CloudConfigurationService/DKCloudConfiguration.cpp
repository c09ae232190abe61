#include "Services/CloudConfigurationService/DKCloudConfiguration.h"

#include "Common/Constants/OVCloudConfigurationKeys.h"

namespace {
using Keys = OVCloudConfigurationKeys;

std::vector<std::shared_ptr<DKCloudConfigurationItem>> makeItems()
{
    const std::vector<std::pair<const char*, bool>> table = {
        {Keys::vortiqAvailable, true},
        {Keys::upgradeNotificationEnabled, true},
        {Keys::offlineModeEnabled, true},
        {Keys::localizationEnabled, true},
        {Keys::entitledDomains, false},
        {Keys::redEnabled, true},
        {Keys::localReadEventsEnabled, true},
        {Keys::connectedFoldersEnabled, true},
        {Keys::localReadEventsBlacklist, true},
        {Keys::netWarnings, false},
        {Keys::syncIntervalForFileExtensions, false},
        {Keys::maxFileSize, false},
        {Keys::excludedExtensions, false},
        {Keys::sameSubnetPolicy, false},
        {Keys::disableOfflineLocking, false},
        {Keys::disablePrivateDirectoryLocking, false},
        {Keys::localReadEventPeriod, false},
        {Keys::syncSizeLimit, false},
        {Keys::syncSizePolicy, false},
        {Keys::sentrySampleRate, false},
        {Keys::maxConnectivityCheckFailures, false},
        {Keys::connectivityCheckTimeout, false},
        {Keys::connectivityCheckTroubleshoot, false},
        {Keys::connectivityCheckTroubleshootRunOnlyWithDisconnects, false},
        {Keys::connectivityCheckTroubleshootApiEndpoint, false},
        {Keys::connectivityCheckTroubleshootIP, false},
        {Keys::connectivityCheckTroubleshootPublicDomain, false},
    };
    std::vector<std::shared_ptr<DKCloudConfigurationItem>> items;
    for (const auto& [name, required] : table)
        items.push_back(DKCloudConfigurationItem::cloudConfigurationItemWithName(name, required));
    return items;
}
}  // namespace

DKCloudConfiguration::DKCloudConfiguration(std::string domain, std::int64_t userID)
    : m_domain(std::move(domain)), m_userID(userID), m_items(makeItems())
{
}

std::string DKCloudConfiguration::domainForDrive(const Drive& drive)
{
    return drive.actualDomainURLString.empty() ? drive.domainURLString : drive.actualDomainURLString;
}

std::int64_t DKCloudConfiguration::userIDForDrive(const Drive& drive)
{
    return static_cast<std::int64_t>(drive.userId.value_or(0));
}

bool DKCloudConfiguration::validate(const nlohmann::json& reply) const
{
    if (!reply.is_object())
        return false;
    for (const auto& item : m_items)
        if (item->required() && !reply.contains(item->name()))
            return false;
    return true;
}

bool DKCloudConfiguration::parseConfiguration(const nlohmann::json& reply)
{
    if (!validate(reply))
        return false;
    for (const auto& item : m_items)
        item->updateValueWithConfiguration(reply);
    return true;
}

nlohmann::json DKCloudConfiguration::cloudConfiguration() const
{
    nlohmann::json dictionary = nlohmann::json::object();
    for (const auto& item : m_items)
        if (auto value = item->value())
            dictionary[item->name()] = *value;
    return dictionary;
}

std::optional<nlohmann::json> DKCloudConfiguration::valueFor(const std::string& key) const
{
    for (const auto& item : m_items)
        if (item->name() == key)
            return item->value();
    return std::nullopt;
}

bool DKCloudConfiguration::boolean(const char* key) const
{
    auto value = valueFor(key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    return false;
}

std::optional<double> DKCloudConfiguration::number(const char* key) const
{
    auto value = valueFor(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<std::string> DKCloudConfiguration::text(const char* key) const
{
    auto value = valueFor(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

bool DKCloudConfiguration::isVortiqAvailable() const { return boolean(Keys::vortiqAvailable); }
bool DKCloudConfiguration::isUpgradeNotificationsEnabled() const { return boolean(Keys::upgradeNotificationEnabled); }
bool DKCloudConfiguration::canMarkFoldersForOffline() const { return boolean(Keys::offlineModeEnabled); }
bool DKCloudConfiguration::isLocalizationEnabled() const { return boolean(Keys::localizationEnabled); }
std::optional<nlohmann::json> DKCloudConfiguration::entitledDomains() const { return valueFor(Keys::entitledDomains); }
bool DKCloudConfiguration::isRedEnabled() const { return boolean(Keys::redEnabled); }
bool DKCloudConfiguration::isLocalReadEventsEnabled() const { return boolean(Keys::localReadEventsEnabled); }
bool DKCloudConfiguration::isConnectedFoldersEnabled() const { return boolean(Keys::connectedFoldersEnabled); }
std::optional<nlohmann::json> DKCloudConfiguration::netWarnings() const
{
    auto value = valueFor(Keys::netWarnings);
    return value && value->is_object() ? value : std::nullopt;
}
std::optional<nlohmann::json> DKCloudConfiguration::syncIntervalForFileExtensions() const
{
    auto value = valueFor(Keys::syncIntervalForFileExtensions);
    return value && value->is_array() ? value : std::nullopt;
}
std::optional<double> DKCloudConfiguration::maxFileSize() const { return number(Keys::maxFileSize); }
bool DKCloudConfiguration::sameSubnetPolicyEnabled() const { return boolean(Keys::sameSubnetPolicy); }
bool DKCloudConfiguration::disableOfflineLocking() const { return boolean(Keys::disableOfflineLocking); }
double DKCloudConfiguration::localReadEventPeriod() const
{
    return number(Keys::localReadEventPeriod).value_or(kDefaultLocalReadEventPeriod);
}
std::optional<double> DKCloudConfiguration::syncSizeLimit() const { return number(Keys::syncSizeLimit); }
std::optional<std::string> DKCloudConfiguration::syncSizePolicy() const { return text(Keys::syncSizePolicy); }
double DKCloudConfiguration::sentrySampleRate() const { return number(Keys::sentrySampleRate).value_or(0); }
std::optional<double> DKCloudConfiguration::maxConnectivityCheckFailures() const
{
    return number(Keys::maxConnectivityCheckFailures);
}
std::optional<double> DKCloudConfiguration::connectivityCheckTimeout() const { return number(Keys::connectivityCheckTimeout); }
bool DKCloudConfiguration::connectivityCheckTroubleshoot() const { return boolean(Keys::connectivityCheckTroubleshoot); }
bool DKCloudConfiguration::connectivityCheckTroubleshootRunOnlyWithDisconnects() const
{
    return boolean(Keys::connectivityCheckTroubleshootRunOnlyWithDisconnects);
}
std::optional<std::string> DKCloudConfiguration::connectivityCheckTroubleshootApiEndpoint() const
{
    return text(Keys::connectivityCheckTroubleshootApiEndpoint);
}
std::optional<std::string> DKCloudConfiguration::connectivityCheckTroubleshootIP() const
{
    return text(Keys::connectivityCheckTroubleshootIP);
}
std::optional<std::string> DKCloudConfiguration::connectivityCheckTroubleshootPublicDomain() const
{
    return text(Keys::connectivityCheckTroubleshootPublicDomain);
}

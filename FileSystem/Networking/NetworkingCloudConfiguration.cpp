#include "FileSystem/Networking/NetworkingCloudConfiguration.h"

#include "Common/Models/ModelJson.h"

namespace {

constexpr const char* kDiscoveryKey = "canStashlinkBeSourceForZd";
constexpr const char* kSameSubnetKey = "tdp.subnet";

std::optional<long long> positiveInteger(const nlohmann::json& configuration, const char* key)
{
    auto found = configuration.find(key);
    if (found == configuration.end() || !found->is_number_integer())
        return std::nullopt;
    auto value = found->get<long long>();
    return value > 0 ? std::optional(value) : std::nullopt;
}

std::optional<std::optional<std::string>> presentText(const nlohmann::json& configuration, const char* key)
{
    auto found = configuration.find(key);
    if (found == configuration.end() || found->is_null())
        return std::nullopt;
    return found->is_string() ? std::optional<std::string>(found->get<std::string>())
                              : std::optional<std::string>(found->dump());
}

}  // namespace

void NetworkingCloudConfiguration::applyLoadedConfiguration(OVHybridNetworkingBridge& bridge, const nlohmann::json& value,
                                                            bool sameSubnetRequiredByDefault)
{
    if (!value.is_object())
        return;
    if (value.contains(kDiscoveryKey))
        bridge.backendsDiscovery().setEnabled(ModelJson::flag(value, kDiscoveryKey));
    bridge.setRequiresSameSubnet(ModelJson::flag(value, kSameSubnetKey) || sameSubnetRequiredByDefault);
}

void NetworkingCloudConfiguration::applyUpdatedConfiguration(OVHybridNetworkingBridge& bridge,
                                                             const nlohmann::json& configuration,
                                                             bool sameSubnetRequiredByDefault)
{
    if (!configuration.is_object())
        return;
    bridge.backendsDiscovery().setEnabled(ModelJson::flag(configuration, kDiscoveryKey));
    bridge.setRequiresSameSubnet(ModelJson::flag(configuration, kSameSubnetKey) || sameSubnetRequiredByDefault);
    auto& connectivity = *bridge.connectivityConfiguration();
    if (auto failures = positiveInteger(configuration, "maxConnectivityCheckFailures"))
        connectivity.setConnectionFailures(*failures);
    if (auto timeout = positiveInteger(configuration, "connectivityCheckTimeoutSec"))
        connectivity.setConnectionTimeout(std::chrono::duration<double>(static_cast<double>(*timeout)));
    if (auto text = presentText(configuration, "connectivityCheckTroubleshootApiEndpoint"))
        connectivity.setTroubleshootApiEndpoint(*text);
    if (auto text = presentText(configuration, "connectivityCheckTroubleshootIP"))
        connectivity.setTroubleshootIP(*text);
    if (auto text = presentText(configuration, "connectivityCheckTroubleshootPublicDomain"))
        connectivity.setTroubleshootPublicDomain(*text);
}

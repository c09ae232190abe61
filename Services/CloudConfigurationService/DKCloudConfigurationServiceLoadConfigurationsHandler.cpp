/*
 * Answers the load call with the service's stored configurations, whatever the parameters, and
 * never sets the error.
 */
#include "Services/CloudConfigurationService/DKCloudConfigurationServiceLoadConfigurationsHandler.h"

#include "Services/CloudConfigurationService/DKCloudConfigurationService.h"

bool DKCloudConfigurationServiceLoadConfigurationsHandler::canHandleEventWithName(const std::string& name)
{
    return name == DKCloudConfigurationService::kLoadConfigurationsMethod;
}

std::optional<nlohmann::json> DKCloudConfigurationServiceLoadConfigurationsHandler::handleEventWithName(
    const std::string&, const nlohmann::json&, std::optional<Error>*)
{
    // Once the service is gone the caller gets an empty object, the same answer as for an empty
    // store.
    auto service = m_cloudConfigurationService.lock();
    return service ? service->cloudConfiguration() : nlohmann::json::object();
}

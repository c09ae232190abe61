// "cloud_configurations_load_configurations": the stored configurations, domain -> user id (decimal
// text) -> key -> value, {} when none is stored. The daemons and the file-manager extension ask it at
// their start; later changes reach them as "drives_cloud_configuration_update".
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

class DKCloudConfigurationService;

// Runs on the IPC server's callbacks queue; holds the service weakly (the service holds it).
class DKCloudConfigurationServiceLoadConfigurationsHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKCloudConfigurationServiceLoadConfigurationsHandler(std::weak_ptr<DKCloudConfigurationService> service)
        : m_cloudConfigurationService(std::move(service))
    {
    }
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKCloudConfigurationService> m_cloudConfigurationService;
};

#include "PartnerIntegrations/FilterConfiguration.h"

namespace partnerkit {


IntegrationsFilterConfiguration::IntegrationsFilterConfiguration(std::string domain, nlohmann::json definitions)
    : m_domain(std::move(domain)), m_definitions(std::move(definitions))
{
}

Expected<nlohmann::json> IntegrationsFilterConfiguration::javaScriptRepresentation() const
{
    return nlohmann::json{{"domain", m_domain}, {"definitions", m_definitions}};
}

std::optional<MobileIntegrationsFilterConfiguration::MobileDevice>
MobileIntegrationsFilterConfiguration::mobileDeviceFromText(const std::string& text)
{
    if (text == "iOS")
        return MobileDevice::iOS;
    return std::nullopt;
}

MobileIntegrationsFilterConfiguration::MobileIntegrationsFilterConfiguration(std::string domain,
                                                                             nlohmann::json definitions,
                                                                             MobileDevice mobileDevice)
    : m_domain(std::move(domain)), m_definitions(std::move(definitions)), m_mobileDevice(mobileDevice)
{
}

Expected<nlohmann::json> MobileIntegrationsFilterConfiguration::javaScriptRepresentation() const
{
    return nlohmann::json{{"domain", m_domain}, {"definitions", m_definitions}, {"mobileDevice", "iOS"}};
}

}  // namespace partnerkit

// What an integrations filter works for: the domain and the integration definitions the service
// delivered. Handed to the script as the first argument of every call; the desktop form is the one the
// application uses, the mobile form adds the device kind for other clients.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "PartnerIntegrations/JavaScriptEncodable.h"

namespace partnerkit {

class FilterConfiguration : public JavaScriptEncodable {
public:
    virtual const std::string& domain() const = 0;
    virtual const nlohmann::json& definitions() const = 0;
};

class IntegrationsFilterConfiguration : public FilterConfiguration {
public:
    // definitions: a JSON object as the service delivered it (anything else defines no integration).
    IntegrationsFilterConfiguration(std::string domain, nlohmann::json definitions);
    const std::string& domain() const override { return m_domain; }
    const nlohmann::json& definitions() const override { return m_definitions; }
    // {"domain", "definitions"}
    Expected<nlohmann::json> javaScriptRepresentation() const override;

private:
    std::string m_domain;
    nlohmann::json m_definitions;
};

class MobileIntegrationsFilterConfiguration : public FilterConfiguration {
public:
    enum class MobileDevice { iOS };
    static std::optional<MobileDevice> mobileDeviceFromText(const std::string& text);

    MobileIntegrationsFilterConfiguration(std::string domain, nlohmann::json definitions, MobileDevice mobileDevice);
    const std::string& domain() const override { return m_domain; }
    const nlohmann::json& definitions() const override { return m_definitions; }
    MobileDevice mobileDevice() const { return m_mobileDevice; }
    // {"domain", "definitions", "mobileDevice": "iOS"}
    Expected<nlohmann::json> javaScriptRepresentation() const override;

private:
    std::string m_domain;
    nlohmann::json m_definitions;
    MobileDevice m_mobileDevice;
};

using OVIIntegrationsFilterConfiguration = IntegrationsFilterConfiguration;

}  // namespace partnerkit

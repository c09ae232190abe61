// A partner-integration action (open, share, other) of a partner application, decoded from the
// dictionaries of the integrations script or of the service's definitions, and the limitations it hits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

namespace partnerkit {

enum class IntegrationType : int { other = 0, open = 1, share = 2 };
std::optional<IntegrationType> integrationTypeFromRawValue(int rawValue);

enum class IntegrationLimitationName : int { sizeKB = 0 };
std::optional<IntegrationLimitationName> integrationLimitationNameFromRawValue(int rawValue);
std::optional<IntegrationLimitationName> integrationLimitationNameFromName(const std::string& name);

struct IntegrationLimitation {
    IntegrationLimitationName name;
    nlohmann::json value;  // the value the integration's "limitations" give under that name
};

class Integration {
public:
    // Fails with missingKey for "appId", "entryActionId" (neither it nor "id") or "text".
    static Expected<Integration> fromJavaScriptRepresentation(const nlohmann::json& representation);

    const std::string& appId() const { return m_appId; }
    const std::string& entryActionId() const { return m_entryActionId; }
    const std::string& text() const { return m_text; }
    const std::optional<std::string>& name() const { return m_name; }
    const std::optional<std::string>& editorName() const { return m_editorName; }
    const std::optional<std::string>& iconURL() const { return m_iconURL; }
    const std::optional<std::string>& tooltip() const { return m_tooltip; }
    IntegrationType actionType() const { return m_actionType; }
    bool collaboration() const { return m_collaboration; }
    bool collaborationDefault() const { return m_collaborationDefault; }
    std::int64_t collaborationPriority() const { return m_collaborationPriority; }
    bool disabled() const { return m_disabled; }
    const std::optional<std::vector<IntegrationLimitation>>& limitationsHit() const { return m_limitationsHit; }
    const std::optional<std::vector<std::string>>& mobileDependencies() const { return m_mobileDependencies; }
    // "Google" for gdocs, "Microsoft" for the Microsoft apps, else none.
    std::optional<std::string> collaborationProviderName() const;

    // Integrations are equal when their app ids are.
    bool operator==(const Integration& other) const { return m_appId == other.m_appId; }

private:
    Integration() = default;

    std::string m_appId;
    std::string m_entryActionId;
    std::string m_text;
    std::optional<std::string> m_name;
    std::optional<std::string> m_editorName;
    std::optional<std::string> m_iconURL;
    std::optional<std::string> m_tooltip;
    IntegrationType m_actionType = IntegrationType::other;
    bool m_collaboration = false;
    bool m_collaborationDefault = false;
    std::int64_t m_collaborationPriority = 0;
    bool m_disabled = false;
    std::optional<std::vector<IntegrationLimitation>> m_limitationsHit;
    std::optional<std::vector<std::string>> m_mobileDependencies;
};

using OVIIntegration = Integration;

// Decodes the list under `key`: empty when absent or not a list of objects; the first element that fails
// fails the whole list.
Expected<std::vector<Integration>> decodeIntegrationList(const nlohmann::json& representation, const char* key);

}  // namespace partnerkit

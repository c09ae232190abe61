#include "PartnerIntegrations/Integration.h"

#include "PartnerIntegrations/JavaScriptErrors.h"

namespace partnerkit {

namespace {

std::optional<std::string> textValue(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool boolean(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool isListOf(const nlohmann::json& value, bool (*elementFits)(const nlohmann::json&))
{
    if (!value.is_array())
        return false;
    for (const auto& element : value)
        if (!elementFits(element))
            return false;
    return true;
}

bool isTextToTextObject(const nlohmann::json& value)
{
    if (!value.is_object())
        return false;
    for (const auto& [key, element] : value.items())
        if (!element.is_string())
            return false;
    return true;
}

}  // namespace

std::optional<IntegrationType> integrationTypeFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<IntegrationType>(rawValue);
}

std::optional<IntegrationLimitationName> integrationLimitationNameFromRawValue(int rawValue)
{
    if (rawValue != 0)
        return std::nullopt;
    return IntegrationLimitationName::sizeKB;
}

std::optional<IntegrationLimitationName> integrationLimitationNameFromName(const std::string& name)
{
    if (name != "sizeKB")
        return std::nullopt;
    return IntegrationLimitationName::sizeKB;
}

Expected<Integration> Integration::fromJavaScriptRepresentation(const nlohmann::json& representation)
{
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const auto& object = representation.is_object() ? representation : kEmpty;
    Integration integration;

    auto appId = textValue(object, "appId");
    if (!appId)
        return makeUnexpected(JavaScriptDecodableError::makeMissingKey("appId", "Integration"));
    integration.m_appId = *appId;

    auto entryActionId = textValue(object, "entryActionId");
    if (!entryActionId)
        entryActionId = textValue(object, "id");
    if (!entryActionId)
        return makeUnexpected(JavaScriptDecodableError::makeMissingKey("entryActionId", "Integration"));
    integration.m_entryActionId = *entryActionId;

    auto menuText = textValue(object, "text");
    if (!menuText)
        return makeUnexpected(JavaScriptDecodableError::makeMissingKey("text", "Integration"));
    integration.m_text = *menuText;

    integration.m_editorName = textValue(object, "editorName");
    if (!integration.m_editorName)
        integration.m_editorName = textValue(object, "appName");
    if (!integration.m_editorName)
        integration.m_editorName = textValue(object, "name");

    if (integration.m_appId == "mswopibeta") {
        const auto& entry = integration.m_entryActionId;
        bool desktop = entry == "msBetaWordDesktopEdit" || entry == "msBetaExcelDesktopEdit" ||
                       entry == "msBetaPowerPointDesktopEdit";
        integration.m_name = desktop ? "Microsoft Office Desktop" : "Microsoft Office Online";
    } else {
        integration.m_name = textValue(object, "name");
    }

    integration.m_collaboration = boolean(object, "collaboration");
    integration.m_collaborationDefault = boolean(object, "collaborationDefault");
    if (auto it = object.find("collaborationPriority"); it != object.end() && it->is_number_integer())
        integration.m_collaborationPriority = it->get<std::int64_t>();

    integration.m_iconURL = textValue(object, "icon");
    if (!integration.m_iconURL)
        integration.m_iconURL = textValue(object, "iconUrl");
    integration.m_tooltip = textValue(object, "tooltip");
    integration.m_disabled = boolean(object, "disabled");

    const nlohmann::json* limitations = nullptr;
    if (auto it = object.find("limitations"); it != object.end() && it->is_object())
        limitations = &*it;
    if (auto hit = object.find("limitationsHit"); hit != object.end() && isListOf(*hit, isTextToTextObject)) {
        std::vector<IntegrationLimitation> list;
        for (const auto& entry : *hit) {
            auto key = textValue(entry, "key");
            if (!key || !limitations || limitations->empty())
                continue;
            auto value = limitations->find(*key);
            if (value == limitations->end())
                continue;
            if (auto name = integrationLimitationNameFromName(*key))
                list.push_back(IntegrationLimitation{*name, *value});
        }
        integration.m_limitationsHit = std::move(list);
    }

    if (auto it = object.find("mobileDependencies");
        it != object.end() && isListOf(*it, [](const nlohmann::json& v) { return v.is_string(); }))
        integration.m_mobileDependencies = it->get<std::vector<std::string>>();

    auto actionType = textValue(object, "actionType");
    if (actionType == "open")
        integration.m_actionType = IntegrationType::open;
    else if (actionType == "share")
        integration.m_actionType = IntegrationType::share;
    return integration;
}

std::optional<std::string> Integration::collaborationProviderName() const
{
    if (m_appId == "gdocs")
        return "Google";
    if (m_appId == "mswopi" || m_appId == "mscollabdesktop" || m_appId == "mswopibeta")
        return "Microsoft";
    return std::nullopt;
}

Expected<std::vector<Integration>> decodeIntegrationList(const nlohmann::json& representation, const char* key)
{
    std::vector<Integration> list;
    if (!representation.is_object())
        return list;
    auto it = representation.find(key);
    if (it == representation.end() || !isListOf(*it, [](const nlohmann::json& v) { return v.is_object(); }))
        return list;
    for (const auto& element : *it)
    {
        auto integration = TRY(Integration::fromJavaScriptRepresentation(element));
        list.push_back(std::move(integration));
    }
    return list;
}

}  // namespace partnerkit

/*
 * Converts co-editing settings to and from their stored JSON form and supplies the fallbacks.
 * toJson flattens the option map into alternating application and option integers and fromJson
 * reads that array back two at a time, so the numbers of both enums are a storage format:
 * renumbering them would change the meaning of settings already saved. Decoding stops at the first
 * malformed field and returns an error, so a caller gets complete settings or none.
 */
#include "Components/Preferences/CollaborationSettings.h"

namespace coediting {

namespace {

constexpr const char* kErrorDomain = "com.orvane.collaboration-settings";

Error decodingError(const std::string& message) { return Error::make(kErrorDomain, 1, message); }

}  // namespace

CollaborationSettings CollaborationSettings::defaultSettings()
{
    return {true,
            std::nullopt,
            {{CollaborativeApplication::word, CollaborationOption::ask},
             {CollaborativeApplication::excel, CollaborationOption::ask},
             {CollaborativeApplication::powerPoint, CollaborationOption::ask}}};
}

nlohmann::json CollaborationSettings::toJson() const
{
    nlohmann::json json = {{"collaborationEnabled", collaborationEnabled}};
    if (preferredIntegration)
        json["preferredIntegration"] = *preferredIntegration;
    auto pairs = nlohmann::json::array();
    // The map iterates in key order, so equal settings give equal arrays: word on always and excel
    // on ask become [0, 1, 1, 0].
    for (const auto& [application, option] : collaborationOptions) {
        pairs.push_back(static_cast<int>(application));
        pairs.push_back(static_cast<int>(option));
    }
    json["collaborationOptions"] = std::move(pairs);
    return json;
}

Expected<CollaborationSettings> CollaborationSettings::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(decodingError("settings are not a dictionary"));
    auto enabled = json.find("collaborationEnabled");
    if (enabled == json.end() || !enabled->is_boolean())
        return makeUnexpected(decodingError("collaborationEnabled is missing or not a boolean"));
    CollaborationSettings settings;
    settings.collaborationEnabled = enabled->get<bool>();
    // A missing key and an explicit null both leave the preference unset, while an empty string is
    // kept as a set value.
    if (auto preferred = json.find("preferredIntegration"); preferred != json.end() && !preferred->is_null()) {
        if (!preferred->is_string())
            return makeUnexpected(decodingError("preferredIntegration is not a text"));
        settings.preferredIntegration = preferred->get<std::string>();
    }
    auto options = json.find("collaborationOptions");
    // The even length keeps at + 1 inside the array in the loop below; an empty array passes and
    // leaves the map empty.
    if (options == json.end() || !options->is_array() || options->size() % 2 != 0)
        return makeUnexpected(decodingError("collaborationOptions is not an array of pairs"));
    for (std::size_t at = 0; at < options->size(); at += 2) {
        const auto& application = (*options)[at];
        const auto& option = (*options)[at + 1];
        if (!application.is_number_integer() || !option.is_number_integer())
            return makeUnexpected(decodingError("collaborationOptions holds a value that is no integer"));
        auto applicationValue = application.get<long long>();
        auto optionValue = option.get<long long>();
        // Checked before the casts, because casting a stored 3 would give an enum value without a
        // name. The upper bounds are the last enumerators, so a new one has to raise its bound
        // here.
        if (applicationValue < 0 || applicationValue > 2 || optionValue < 0 || optionValue > 2)
            return makeUnexpected(decodingError("collaborationOptions holds a value out of range"));
        settings.collaborationOptions[static_cast<CollaborativeApplication>(applicationValue)] = static_cast<CollaborationOption>(optionValue);
    }
    return settings;
}

CollaborationOption optionOf(const CollaborationSettings& settings, CollaborativeApplication application)
{
    auto found = settings.collaborationOptions.find(application);
    return found == settings.collaborationOptions.end() ? CollaborationOption::ask : found->second;
}

}  // namespace coediting

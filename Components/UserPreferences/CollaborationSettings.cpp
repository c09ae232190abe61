#include "Components/UserPreferences/CollaborationSettings.h"

namespace {

Error decodingError(const std::string& message) { return Error::make(CollaborationSettings::kErrorDomain, 1, message); }

}  // namespace

namespace collaborativeapplication {

std::optional<CollaborativeApplication> fromRawValue(std::int64_t value)
{
    if (value < 0 || value > 2)
        return std::nullopt;
    return CollaborativeApplication(value);
}

const CollaborativeApplication (&all())[3]
{
    static const CollaborativeApplication applications[3] = {CollaborativeApplication::word, CollaborativeApplication::excel,
                                                             CollaborativeApplication::powerPoint};
    return applications;
}

}  // namespace collaborativeapplication

namespace collaborationoption {

std::optional<CollaborationOption> fromRawValue(std::int64_t value)
{
    if (value < 0 || value > 2)
        return std::nullopt;
    return CollaborationOption(value);
}

}  // namespace collaborationoption

CollaborationSettings::CollaborationSettings(bool collaborationEnabled, std::optional<std::string> preferredIntegration,
                                             std::map<CollaborativeApplication, CollaborationOption> collaborationOptions)
    : m_collaborationEnabled(collaborationEnabled),
      m_preferredIntegration(std::move(preferredIntegration)),
      m_collaborationOptions(std::move(collaborationOptions))
{
}

CollaborationSettings CollaborationSettings::defaultSettings()
{
    return makeForTesting(true, CollaborationOption::ask, CollaborationOption::ask, CollaborationOption::ask);
}

CollaborationSettings CollaborationSettings::makeForTesting(bool enabled, CollaborationOption word, CollaborationOption excel,
                                                            CollaborationOption powerPoint)
{
    return CollaborationSettings(enabled, std::nullopt,
                                 {{CollaborativeApplication::word, word},
                                  {CollaborativeApplication::excel, excel},
                                  {CollaborativeApplication::powerPoint, powerPoint}});
}

std::optional<CollaborationOption> CollaborationSettings::option(CollaborativeApplication application) const
{
    auto found = m_collaborationOptions.find(application);
    if (found == m_collaborationOptions.end())
        return std::nullopt;
    return found->second;
}

CollaborationSettings CollaborationSettings::updatingOption(CollaborationOption option, CollaborativeApplication application) const
{
    auto options = m_collaborationOptions;
    options[application] = option;
    return CollaborationSettings(m_collaborationEnabled, m_preferredIntegration, std::move(options));
}

CollaborationSettings CollaborationSettings::updatingOptions(CollaborationOptions options) const
{
    return CollaborationSettings(m_collaborationEnabled, m_preferredIntegration, std::move(options));
}

CollaborationSettings CollaborationSettings::updatingPreferredIntegration(std::optional<std::string> preferredIntegration) const
{
    return CollaborationSettings(m_collaborationEnabled, std::move(preferredIntegration), m_collaborationOptions);
}

nlohmann::json CollaborationSettings::encode() const
{
    nlohmann::json dictionary = nlohmann::json::object();
    dictionary["collaborationEnabled"] = m_collaborationEnabled;
    if (m_preferredIntegration)
        dictionary["preferredIntegration"] = *m_preferredIntegration;
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [application, option] : m_collaborationOptions) {
        pairs.push_back(int(application));
        pairs.push_back(int(option));
    }
    dictionary["collaborationOptions"] = std::move(pairs);
    return dictionary;
}

Expected<CollaborationSettings> CollaborationSettings::decode(const nlohmann::json& dictionary)
{
    if (!dictionary.is_object())
        return makeUnexpected(decodingError("the settings are not a dictionary"));
    auto enabled = dictionary.find("collaborationEnabled");
    if (enabled == dictionary.end() || !enabled->is_boolean())
        return makeUnexpected(decodingError("\"collaborationEnabled\" is missing or not a boolean"));
    std::optional<std::string> preferred;
    if (auto found = dictionary.find("preferredIntegration"); found != dictionary.end() && !found->is_null()) {
        if (!found->is_string())
            return makeUnexpected(decodingError("\"preferredIntegration\" is not a string"));
        preferred = found->get<std::string>();
    }
    auto options = dictionary.find("collaborationOptions");
    if (options == dictionary.end() || !options->is_array() || options->size() % 2 != 0)
        return makeUnexpected(decodingError("\"collaborationOptions\" is missing or not an array of pairs"));
    std::map<CollaborativeApplication, CollaborationOption> map;
    for (std::size_t index = 0; index < options->size(); index += 2) {
        const auto& first = (*options)[index];
        const auto& second = (*options)[index + 1];
        if (!first.is_number_integer() || !second.is_number_integer())
            return makeUnexpected(decodingError("\"collaborationOptions\" holds a value that is not an integer"));
        auto application = collaborativeapplication::fromRawValue(first.get<std::int64_t>());
        auto option = collaborationoption::fromRawValue(second.get<std::int64_t>());
        if (!application || !option)
            return makeUnexpected(decodingError("\"collaborationOptions\" holds an unknown application or option"));
        map[*application] = *option;
    }
    return CollaborationSettings(enabled->get<bool>(), std::move(preferred), std::move(map));
}

bool CollaborationSettings::operator==(const CollaborationSettings& other) const
{
    if (m_collaborationEnabled != other.m_collaborationEnabled || m_preferredIntegration != other.m_preferredIntegration)
        return false;
    for (auto application : collaborativeapplication::all())
        if (option(application) != other.option(application))
            return false;
    return true;
}

CollaborationOption optionOf(const CollaborationSettings& settings, CollaborativeApplication application)
{
    return settings.option(application).value_or(collaborationoption::defaultOption);
}

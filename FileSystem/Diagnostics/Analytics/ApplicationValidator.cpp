#include "FileSystem/Diagnostics/Analytics/ApplicationValidator.h"

#include <algorithm>

const std::vector<std::string>& ApplicationValidator::builtInBlacklist()
{
    static const std::vector<std::string> names = {"Finder",
                                                   "QuickLookSatellite",
                                                   "ExternalQuickLookSatellite",
                                                   "com.apple.quicklook.ThumbnailsAgent",
                                                   "QuickLookUIService",
                                                   "mds",
                                                   ""};
    return names;
}

ApplicationValidator::ApplicationValidator(CloudConfiguration cloudConfiguration,
                                           std::vector<std::string> applicationsBlacklist)
    : m_cloudConfiguration(std::move(cloudConfiguration)), m_applicationsBlacklist(std::move(applicationsBlacklist))
{
}

std::optional<bool> ApplicationValidator::validate(const LogItem& item) const
{
    std::vector<std::string> names;
    auto configuration = m_cloudConfiguration ? m_cloudConfiguration() : std::nullopt;
    if (configuration && configuration->is_object()) {
        auto found = configuration->find(kBlacklistKey);
        // Only a list of texts counts; anything else adds nothing.
        if (found != configuration->end() && found->is_array() &&
            std::all_of(found->begin(), found->end(), [](const nlohmann::json& name) { return name.is_string(); })) {
            for (const auto& name : *found)
                names.push_back(name.get<std::string>());
        }
    }
    names.insert(names.end(), m_applicationsBlacklist.begin(), m_applicationsBlacklist.end());
    if (std::find(names.begin(), names.end(), item.appName) != names.end())
        return false;
    return std::nullopt;
}

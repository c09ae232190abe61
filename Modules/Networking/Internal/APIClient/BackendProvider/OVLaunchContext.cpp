// The launch context's build type and external preferences.
#include "Modules/Networking/Internal/APIClient/BackendProvider/OVLaunchContext.h"

#include "Common/BuildInfo/BuildType.h"
#include "Common/WorkingDirectory/OrvaneWorkingDirectory.h"
#include "Platform/PropertyList/PropertyList.h"

const std::shared_ptr<OVLaunchContext>& OVLaunchContext::currentContext()
{
    static const std::shared_ptr<OVLaunchContext> context = [] {
        auto folder = OrvaneWorkingDirectory::ensureDirectoryExists(OrvaneWorkingDirectory().applicationSupportURL());
        if (folder.empty())
            return std::make_shared<OVLaunchContext>(mainBundleBuildType(), nlohmann::json::object());
        return withPreferencesFile(mainBundleBuildType(), folder / kExternalPreferencesFileName);
    }();
    return context;
}

OVLaunchContext::OVLaunchContext(int buildType, nlohmann::json globalPreferences)
    : m_buildType(buildType), m_globalPreferences(globalPreferences.is_object() ? std::move(globalPreferences) : nlohmann::json::object())
{
}

std::shared_ptr<OVLaunchContext> OVLaunchContext::withPreferencesFile(int buildType, const std::filesystem::path& file)
{
    std::error_code error;
    nlohmann::json preferences = nlohmann::json::object();
    if (std::filesystem::is_regular_file(file, error)) {
        if (auto read = PropertyList::readFile(file); read && read->is_object())
            preferences = std::move(*read);
    }
    return std::make_shared<OVLaunchContext>(buildType, std::move(preferences));
}

std::optional<bool> OVLaunchContext::boolPreference(const std::string& key) const
{
    auto found = m_globalPreferences.find(key);
    if (found == m_globalPreferences.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

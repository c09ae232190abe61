/*
 * Reads the stored texts into a JSON object that holds strings only, and looks single texts up in
 * it with an empty string as the fallback.
 */
#include "Uninstaller/OVUninstallerLocalizationLoader.h"

#include "Common/DataStorage/PListManager.h"

OVUninstallerLocalizationLoader::OVUninstallerLocalizationLoader(std::filesystem::path path) : m_path(std::move(path)) {}

nlohmann::json OVUninstallerLocalizationLoader::loadLanguagePack() const
{
    const auto stored = PListManager::readPlistWithUrl(m_path);
    nlohmann::json pack = nlohmann::json::object();
    for (const auto& [key, value] : stored.items())
        if (value.is_string())
            pack[key] = value;
    return pack;
}

std::string OVUninstallerLocalizationLoader::text(const nlohmann::json& pack, const char* key)
{
    auto found = pack.find(key);
    // The type is checked before get, which would throw on a value that is not a string.
    return found != pack.end() && found->is_string() ? found->get<std::string>() : std::string();
}

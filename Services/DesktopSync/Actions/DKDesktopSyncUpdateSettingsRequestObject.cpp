/*
 * Maps the loosely typed preferences dictionary to the engine's settings in two steps:
 * initWithPreferences() reads the keys through three tolerant readers, then settings() turns the
 * filled object into JSON. A missing key, or preferences that are not an object, give false or
 * empty text.
 */
#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateSettingsRequestObject.h"

namespace {

// The truth value of a stored preference: a boolean, a number other than 0, or a text such as "1",
// "true" or "YES"; false when absent.
bool truthValue(const nlohmann::json& preferences, const char* key)
{
    // On a const json, operator[] with a missing key is undefined behaviour, so contains() has to
    // come first.
    if (!preferences.is_object() || !preferences.contains(key))
        return false;
    const auto& value = preferences[key];
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        auto text = value.get<std::string>();
        // The match is exact: "True" or "on" counts as false.
        return text == "1" || text == "true" || text == "YES" || text == "yes" || text == "TRUE";
    }
    return false;
}

// Text is returned as is and an integer as decimal digits (8080 gives "8080"); other types give
// empty text.
std::string textValue(const nlohmann::json& preferences, const char* key)
{
    if (!preferences.is_object() || !preferences.contains(key))
        return {};
    const auto& value = preferences[key];
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return {};
}

// Keeps the stored type, so a number stays a number in the request; absent or null becomes "".
nlohmann::json storedValue(const nlohmann::json& preferences, const char* key)
{
    if (!preferences.is_object() || !preferences.contains(key) || preferences[key].is_null())
        return "";
    return preferences[key];
}

}  // namespace

DKDesktopSyncUpdateSettingsRequestObject DKDesktopSyncUpdateSettingsRequestObject::initWithPreferences(
    const nlohmann::json& preferences, std::optional<std::vector<std::string>> registeredDriveIDs)
{
    DKDesktopSyncUpdateSettingsRequestObject object;
    object.debug = truthValue(preferences, "debuglogging");
    // With the proxy off, host stays unset, "http_proxy" is sent as {} and stored credentials are
    // not read.
    if (truthValue(preferences, "proxy")) {
        object.httpProxy.host = textValue(preferences, "serverip") + ":" + textValue(preferences, "serverport");
        if (truthValue(preferences, "pauthentication")) {
            object.httpProxy.user = textValue(preferences, "pusername");
            object.httpProxy.password = textValue(preferences, "ppassword");
        }
    }
    object.registeredDriveIDs = std::move(registeredDriveIDs);
    object.maxUploadKBps = storedValue(preferences, "maxUploadKBps");
    object.maxDownloadKBps = storedValue(preferences, "maxDownloadKBps");
    return object;
}

nlohmann::json DKDesktopSyncUpdateSettingsRequestObject::settings() const
{
    nlohmann::json settings{{"debug", debug},
                            {"max_upload_KBps", maxUploadKBps},
                            {"max_download_KBps", maxDownloadKBps},
                            {"http_proxy", httpProxy.getDictionaryObject()}};
    // An empty list is still sent, as [].
    if (registeredDriveIDs)
        settings["registered_drives"] = *registeredDriveIDs;
    return settings;
}

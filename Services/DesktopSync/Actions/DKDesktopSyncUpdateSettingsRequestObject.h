// The settings the engine gets with "update_settings", built from the user-preferences dictionary: debug
// logging, the bandwidth limits as stored (an integer, or "" when none is stored), the proxy, and the
// drives the application has loaded (the key is left out when no list is given).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateSettingsHttpProxyObject.h"

// Value type.
struct DKDesktopSyncUpdateSettingsRequestObject {
    bool debug = false;
    DKDesktopSyncUpdateSettingsHttpProxyObject httpProxy;
    std::optional<std::vector<std::string>> registeredDriveIDs;
    nlohmann::json maxUploadKBps = "";
    nlohmann::json maxDownloadKBps = "";

    // preferences: the dictionary form of the user preferences ("debuglogging", "proxy", "serverip",
    // "serverport", "pauthentication", "pusername", "ppassword" deciphered, "maxUploadKBps",
    // "maxDownloadKBps").
    static DKDesktopSyncUpdateSettingsRequestObject initWithPreferences(const nlohmann::json& preferences,
                                                                        std::optional<std::vector<std::string>> registeredDriveIDs);
    // The "params" object of "update_settings".
    nlohmann::json settings() const;
};

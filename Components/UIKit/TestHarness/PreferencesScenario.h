// The test scenario's preferences ("preferencesScenario"): the proxy ("proxySettings"), the bandwidth
// limits ("bandwidthThrottling"), launch at login ("isAutoLaunchEnabled") and the co-editing settings
// ("collaborationSettings"), each in its type's JSON form. The preference panes start from them.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "Common/UserInfo/OVBandwidthThrottling.h"
#include "Common/UserInfo/OVProxySettings.h"
#include "Components/UserPreferences/CollaborationSettings.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const PreferencesScenario>.
struct PreferencesScenario {
    OVProxySettings proxySettings{false, "", "", false, "", ""};
    OVBandwidthThrottling bandwidthThrottling{0, 0};
    bool isAutoLaunchEnabled = true;
    CollaborationSettings collaborationSettings = CollaborationSettings::makeForTesting(
        true, CollaborationOption::ask, CollaborationOption::always, CollaborationOption::never);

    // The four keys required, each decoded by its type.
    static Expected<PreferencesScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // The proxy off with empty fields, no bandwidth limit, launch at login on, co-editing on with the
    // options ask, always and never for the three applications. One object for the process.
    static const std::shared_ptr<const PreferencesScenario>& defaultScenario();
};

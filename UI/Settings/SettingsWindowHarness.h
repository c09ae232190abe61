// The test harness's settings windows: one window per requested page over stand-ins (preferences in
// memory, the language in memory, the scenario's contact-support provider, a URL opener that opens
// nothing), so that the screenshot walk can show the Preferences page, the Help page and the
// contact-support form each in its own window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class OVPreferencesUpdater;
class SettingsWindow;

class SettingsWindowHarness {
public:
    SettingsWindowHarness() = delete;
    // The preferences a scenario's pages start from, in memory: the defaults, debug logging as the help
    // scenario says, and the preferences scenario's "proxySettings" and "bandwidthThrottling" (each optional).
    static std::shared_ptr<OVPreferencesUpdater> preferencesUpdater(const nlohmann::json& helpScenario,
                                                                    const nlohmann::json& preferencesScenario);
    // requested: the harness's window list ("preferences", "help", "contactSupport" are looked for);
    // helpScenario: the scenario's help part; preferencesScenario: the stored values the Preferences page
    // starts from ("proxySettings" and "bandwidthThrottling" in their JSON forms, each optional). The
    // windows are shown; names "PreferencesWindow-<Page>". hasAccounts: whether contact support has an
    // account to write for (none: always).
    static std::vector<std::unique_ptr<SettingsWindow>> makeWindows(const std::string& requested, const nlohmann::json& helpScenario,
                                                                    const nlohmann::json& preferencesScenario = nlohmann::json::object(),
                                                                    std::function<bool()> hasAccounts = {});
};

// The test harness's settings windows: one window per requested page over stand-ins (the scenario's
// preferences and debug logging, which drop every change, the scenario's contact-support provider, a URL opener that opens
// nothing), so that the screenshot walk can show the Preferences page, the Help page and the
// contact-support form each in its own window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Scenario;
class SettingsWindow;

class SettingsWindowHarness {
public:
    SettingsWindowHarness() = delete;
    // requested: the harness's window list ("preferences", "help", "contactSupport" are looked for). The
    // pages start from the scenario's preferences, contact support answers from its help tab. The
    // windows are shown; names "PreferencesWindow-<Page>". hasAccounts: whether contact support has an
    // account to write for (none: always).
    static std::vector<std::unique_ptr<SettingsWindow>> makeWindows(const std::string& requested, const Scenario& scenario,
                                                                    std::function<bool()> hasAccounts = {});
};

// The tool's settings calls: debug logging, the proxy, launch at login, the demo mode, cURL logs and
// double-click co-editing. Changes go through the same preferences updater as the preference panes, so
// a change made by the tool takes effect like one made in the window.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLinePreferences.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls; the stored proxy password is never
// part of a reply.
class DKCommandLineServicePreferencesUpdatesHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kUnavailable = "Preferences are not available";

    // preferences may be null: every call then answers {"error": "Preferences are not available"}.
    DKCommandLineServicePreferencesUpdatesHandler(std::shared_ptr<DKCommandLineService> service,
                                                  std::shared_ptr<CommandLinePreferences> preferences);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    nlohmann::json setProxy(const nlohmann::json& params);
    nlohmann::json enableProxy(const nlohmann::json& params);
    nlohmann::json showProxy();

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLinePreferences> m_preferences;
};

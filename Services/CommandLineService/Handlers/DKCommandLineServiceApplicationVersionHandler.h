// "cli_show_app_version": {"version": the running application's version text}.
#pragma once

#include <functional>
#include <string>

#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

// Queue: the IPC server's callbacks queue. No state.
class DKCommandLineServiceApplicationVersionHandler : public CommandLineCallHandler {
public:
    // currentVersion: the version updater's current version (none gives an empty text).
    explicit DKCommandLineServiceApplicationVersionHandler(std::function<std::string()> currentVersion);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::function<std::string()> m_currentVersion;
};

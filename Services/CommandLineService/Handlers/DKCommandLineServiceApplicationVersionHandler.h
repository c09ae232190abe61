// "cli_show_app_version": {"version": the running application's version text}.
#pragma once

#include <functional>
#include <string>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

// Queue: the IPC server's callbacks queue. No state.
class DKCommandLineServiceApplicationVersionHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    // currentVersion: the version updater's current version (none gives an empty text).
    explicit DKCommandLineServiceApplicationVersionHandler(std::function<std::string()> currentVersion);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::function<std::string()> m_currentVersion;
};

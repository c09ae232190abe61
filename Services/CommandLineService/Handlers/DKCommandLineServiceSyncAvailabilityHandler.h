// "cli_disable_sync" (turns sync on or off for every drive, with "enable") and "cli_show_sync_state".
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineSyncAvailability.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceSyncAvailabilityHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kUnavailable = "Sync settings are not available";

    // sync may be null: every call then answers {"error": "Sync settings are not available"}.
    DKCommandLineServiceSyncAvailabilityHandler(std::shared_ptr<DKCommandLineService> service,
                                                std::shared_ptr<CommandLineSyncAvailability> sync);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineSyncAvailability> m_sync;
};

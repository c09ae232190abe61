// "cli_disable_sync" (turns sync on or off for every drive, with "enable") and "cli_show_sync_state".
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/CommandLineService/CommandLineSyncAvailability.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceSyncAvailabilityHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    static constexpr const char* kUnavailable = "Sync settings are not available";

    // sync may be null: every call then answers {"error": "Sync settings are not available"}.
    DKCommandLineServiceSyncAvailabilityHandler(std::shared_ptr<DKCommandLineService> service,
                                                std::shared_ptr<CommandLineSyncAvailability> sync);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineSyncAvailability> m_sync;
};

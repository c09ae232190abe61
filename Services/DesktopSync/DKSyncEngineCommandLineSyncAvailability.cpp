#include "Services/DesktopSync/DKSyncEngineCommandLineSyncAvailability.h"

#include "Common/Logger/Logger.h"

void DKSyncEngineCommandLineSyncAvailability::setSyncAvailability(bool enabled)
{
    m_inner->setSyncAvailability(enabled);
    // A request that fails at once because the engine is down still waits in the manager's queue and
    // reaches the engine after its relaunch; only the outcome is logged.
    m_desktopSyncManager->changeSyncAvailability(
        enabled,
        [enabled](const std::optional<nlohmann::json>&) {
            Logger::sharedLogger()->debug(enabled ? "Enabling sync successful" : "Disabling sync successful");
        },
        [enabled](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            Logger::sharedLogger()->error(enabled ? "Error enabling sync" : "Error disabling sync",
                                          error ? asLoggingParams(*error) : nlohmann::json());
        });
}

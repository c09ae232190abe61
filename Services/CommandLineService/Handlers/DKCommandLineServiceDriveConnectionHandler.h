// "cli_connect_drive" and "cli_disconnect_drive": start connecting or disconnecting a drive found by its
// label; the outcome is published as "cli_drive_connection_status" / "cli_drive_disconnection_status".
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue; completions publish from the drive connector's queue.
class DKCommandLineServiceDriveConnectionHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kPendingDriveError = "Drive requires further configuration before it can be operated on.";
    static constexpr const char* kNoDriveError = "Unable to find drive for given drive label.";

    // drives may be null: every call then answers {"error": "Drives are not available"}.
    DKCommandLineServiceDriveConnectionHandler(std::shared_ptr<DKCommandLineService> service,
                                               std::shared_ptr<CommandLineDriveOperations> drives);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
};

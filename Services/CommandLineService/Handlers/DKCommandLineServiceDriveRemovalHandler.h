// "cli_remove_drive": starts removing a drive (or a pending drive) found by its label; the outcome is
// published as "cli_drive_removal_status".
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue; completions publish from the drive remover's queue.
class DKCommandLineServiceDriveRemovalHandler : public CommandLineCallHandler {
public:
    // drives may be null: every call then answers {"error": "Drives are not available"}.
    DKCommandLineServiceDriveRemovalHandler(std::shared_ptr<DKCommandLineService> service,
                                            std::shared_ptr<CommandLineDriveOperations> drives);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
};

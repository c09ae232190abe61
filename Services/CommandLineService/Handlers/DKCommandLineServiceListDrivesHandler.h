// "cli_list_drives": the configured and the pending drives, sorted by name.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceListDrivesHandler : public CommandLineCallHandler {
public:
    // drives may be null: the reply is then {"error": "Drives are not available"}.
    DKCommandLineServiceListDrivesHandler(std::shared_ptr<DKCommandLineService> service,
                                          std::shared_ptr<CommandLineDriveOperations> drives);

    // One drive's object of the reply.
    static nlohmann::json driveObject(const Drive& drive);
    static nlohmann::json pendingDriveObject(const CommandLinePendingDrive& drive);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
};

// "cli_list_file_progresses": the progress of the scheduled uploads of the drive named by "driveName".
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineTransfers.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceListFileProgressesHandler : public CommandLineCallHandler {
public:
    // drivesService null: "Drives are not available"; scheduledTransfersProvider null: "Skipped files and
    // uploads are not available".
    DKCommandLineServiceListFileProgressesHandler(std::shared_ptr<DKCommandLineService> service,
                                                  std::shared_ptr<CommandLineDriveOperations> drivesService,
                                                  std::shared_ptr<CommandLineTransfers> scheduledTransfersProvider);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drivesService;
    const std::shared_ptr<CommandLineTransfers> m_scheduledTransfersProvider;
};

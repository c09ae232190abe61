// "cli_list_recently_uploaded": the recently uploaded and accessed files that are no longer transferring.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineTransfers.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceListRecentsHandler : public CommandLineCallHandler {
public:
    // drivesService null: "Drives are not available"; recentsProvider null: "Skipped files and uploads
    // are not available".
    DKCommandLineServiceListRecentsHandler(std::shared_ptr<DKCommandLineService> service,
                                           std::shared_ptr<CommandLineTransfers> recentsProvider,
                                           std::shared_ptr<CommandLineDriveOperations> drivesService);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineTransfers> m_recentsProvider;
    const std::shared_ptr<CommandLineDriveOperations> m_drivesService;
};

// "cli_list_connected_folders": the connected folders of every mounted drive, or of the drive named by
// "driveName"; the sync engine is asked to reload them, and the reply lists those known now.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineFolderListings.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue (waits for the provider's page). No state between calls.
class DKCommandLineServiceListConnectedFoldersHandler : public CommandLineCallHandler {
public:
    // drives null: "Drives are not available"; listings null: "Offline folders are not available".
    DKCommandLineServiceListConnectedFoldersHandler(std::shared_ptr<DKCommandLineService> service,
                                                    std::shared_ptr<CommandLineDriveOperations> drives,
                                                    std::shared_ptr<CommandLineFolderListings> listings);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
    const std::shared_ptr<CommandLineFolderListings> m_listings;
};

// "cli_list_connected_folders": the connected folders of every mounted drive, or of the drive named by
// "driveName"; the sync engine is asked to reload them, and the reply lists those known now.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineFolderListings.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue (waits for the provider's page). No state between calls.
class DKCommandLineServiceListConnectedFoldersHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    // drives null: "Drives are not available"; listings null: "Offline folders are not available".
    DKCommandLineServiceListConnectedFoldersHandler(std::shared_ptr<DKCommandLineService> service,
                                                    std::shared_ptr<CommandLineDriveOperations> drives,
                                                    std::shared_ptr<CommandLineFolderListings> listings);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
    const std::shared_ptr<CommandLineFolderListings> m_listings;
};

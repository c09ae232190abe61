// "cli_add_connected_folder" and "cli_remove_connected_folder": connect a local folder to a cloud folder
// of a drive, or remove that connection, now when the drive is mounted and connected, otherwise as a
// pending command of the service.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineOfflineOperations.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue (waits for the offline service's answer). No state.
class DKCommandLineServiceConnectedFoldersHandler : public CommandLineCallHandler {
public:
    // drives null: every call answers "Drives are not available"; offline null: a change that would run
    // now answers "Offline folders are not available".
    DKCommandLineServiceConnectedFoldersHandler(std::shared_ptr<DKCommandLineService> service,
                                                std::shared_ptr<CommandLineDriveOperations> drives,
                                                std::shared_ptr<CommandLineOfflineOperations> offline);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
    const std::shared_ptr<CommandLineOfflineOperations> m_offline;
};

// "cli_configure_drive": gives a drive a new label and/or cloud start path. A mounted drive is
// disconnected, saved and connected again; the outcome is published as "cli_drive_configuration_status".
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveConfiguration.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue (the cloud check of a new start path waits there); the steps
// after the reply run in the collaborators' completions. No state between calls.
class DKCommandLineServiceConfigureDriveHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kUnavailable = "Drive configuration is not available";

    // drives null: "Drives are not available"; configurer null: "Drive configuration is not available".
    DKCommandLineServiceConfigureDriveHandler(std::shared_ptr<DKCommandLineService> service,
                                              std::shared_ptr<CommandLineDriveOperations> drives,
                                              std::shared_ptr<CommandLineDriveConfiguration> configurer);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
    const std::shared_ptr<CommandLineDriveConfiguration> m_configurer;
};

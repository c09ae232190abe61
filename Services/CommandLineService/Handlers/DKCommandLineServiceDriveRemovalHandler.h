// "cli_remove_drive": starts removing a drive (or a pending drive) found by its label; the outcome is
// published as "cli_drive_removal_status".
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue; completions publish from the drive remover's queue.
class DKCommandLineServiceDriveRemovalHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    // drives may be null: every call then answers {"error": "Drives are not available"}.
    DKCommandLineServiceDriveRemovalHandler(std::shared_ptr<DKCommandLineService> service,
                                            std::shared_ptr<CommandLineDriveOperations> drives);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
};

// "cli_list_recently_uploaded": the recently uploaded and accessed files that are no longer transferring.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineTransfers.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceListRecentsHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    // drivesService null: "Drives are not available"; recentsProvider null: "Skipped files and uploads
    // are not available".
    DKCommandLineServiceListRecentsHandler(std::shared_ptr<DKCommandLineService> service,
                                           std::shared_ptr<CommandLineTransfers> recentsProvider,
                                           std::shared_ptr<CommandLineDriveOperations> drivesService);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineTransfers> m_recentsProvider;
    const std::shared_ptr<CommandLineDriveOperations> m_drivesService;
};

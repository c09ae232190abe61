// "cli_retry_skipped_files": hands the skipped files of a drive and path over for a new upload attempt.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceRetrySkippedFilesHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    // Any collaborator null: every call answers "Skipped files and uploads are not available". The
    // connection monitor is the service's.
    DKCommandLineServiceRetrySkippedFilesHandler(std::shared_ptr<DKCommandLineService> service,
                                                 std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider,
                                                 std::shared_ptr<CommandLineTransfers> skippedFileManager,
                                                 std::shared_ptr<CommandLineDriveOperations> drivesService);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<DKCommandLineSkippedProvider> m_skippedFilesProvider;
    const std::shared_ptr<CommandLineTransfers> m_skippedFileManager;
    const std::shared_ptr<CommandLineDriveOperations> m_drivesService;
};

// "cli_retry_skipped_files": hands the skipped files of a drive and path over for a new upload attempt.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceRetrySkippedFilesHandler : public CommandLineCallHandler {
public:
    // Any collaborator null: every call answers "Skipped files and uploads are not available". The
    // connection monitor is the service's.
    DKCommandLineServiceRetrySkippedFilesHandler(std::shared_ptr<DKCommandLineService> service,
                                                 std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider,
                                                 std::shared_ptr<CommandLineTransfers> skippedFileManager,
                                                 std::shared_ptr<CommandLineDriveOperations> drivesService);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<DKCommandLineSkippedProvider> m_skippedFilesProvider;
    const std::shared_ptr<CommandLineTransfers> m_skippedFileManager;
    const std::shared_ptr<CommandLineDriveOperations> m_drivesService;
};

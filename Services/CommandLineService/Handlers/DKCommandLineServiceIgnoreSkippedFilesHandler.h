// "cli_ignore_skipped_files": takes the skipped files of a drive and path out of the skipped lists.
#pragma once

#include <memory>

#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceIgnoreSkippedFilesHandler : public CommandLineCallHandler {
public:
    // Any collaborator null: every call answers "Skipped files and uploads are not available".
    DKCommandLineServiceIgnoreSkippedFilesHandler(std::shared_ptr<DKCommandLineService> service,
                                                  std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider,
                                                  std::shared_ptr<CommandLineTransfers> uploadingFilesMigrator);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<DKCommandLineSkippedProvider> m_skippedFilesProvider;
    const std::shared_ptr<CommandLineTransfers> m_uploadingFilesMigrator;
};

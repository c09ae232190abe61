// "cli_list_skipped_files": the skipped files of every drive, or of the drive named by "driveName".
#pragma once

#include <cstdint>
#include <memory>

#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceListSkippedFilesHandler : public CommandLineCallHandler {
public:
    // skippedFilesProvider may be null: every call then answers "Skipped files and uploads are not
    // available".
    DKCommandLineServiceListSkippedFilesHandler(std::shared_ptr<DKCommandLineService> service,
                                                std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider);

    // The text of a skip reason; a reason outside the table reads "Unknown reason".
    static const char* stringFromSkipReason(std::int64_t reason);
    // One skipped file as the listing shows it.
    static nlohmann::json skippedFileObject(const CommandLineSkippedFile& entry);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<DKCommandLineSkippedProvider> m_skippedFilesProvider;
};

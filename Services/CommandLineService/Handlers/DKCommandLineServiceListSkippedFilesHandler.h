// "cli_list_skipped_files": the skipped files of every drive, or of the drive named by "driveName".
#pragma once

#include <cstdint>
#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceListSkippedFilesHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    // skippedFilesProvider may be null: every call then answers "Skipped files and uploads are not
    // available".
    DKCommandLineServiceListSkippedFilesHandler(std::shared_ptr<DKCommandLineService> service,
                                                std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

    // The text of a skip reason; a reason outside the table reads "Unknown reason".
    static const char* stringFromSkipReason(std::int64_t reason);
    // One skipped file as the listing shows it.
    static nlohmann::json skippedFileObject(const CommandLineSkippedFile& entry);

private:
    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<DKCommandLineSkippedProvider> m_skippedFilesProvider;
};

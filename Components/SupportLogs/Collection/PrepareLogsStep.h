// The first step of the support-log pipeline: collects the logs into a work folder, packs that folder
// into a zip archive beside it and deletes the folder again. Everything runs on the caller's thread.
#pragma once

#include <memory>
#include <string>

#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZipArchiver.h"
#include "Components/SupportLogs/Collection/SupportLogsPreparator.h"
#include "Components/SupportLogs/Steps/Step.h"

struct SupportLogsArchivePaths {
    std::string source;  // the work folder
    std::string target;  // the archive; must lie in the work folder's parent folder
};

// Made with std::make_shared. Thread-safe: no mutable state; two runs need different paths.
class PrepareLogsStep final : public WeaklyPerformedStep<PrepareLogsStep, SupportLogsArchivePaths, std::string> {
public:
    // logger: where the step's "[Support] " progress messages go; null: the shared logger.
    PrepareLogsStep(std::shared_ptr<SupportLogsPreparator> logsPreparator, std::shared_ptr<ZipArchiver> zipArchiver,
                    std::shared_ptr<DKFileManagerProtocol> fileManager, std::shared_ptr<Logger> logger = nullptr);

    // Completes with the archive path, or with the preparation's or the packer's error. The work folder
    // is deleted in both cases; a failure is reported to the crash reporter, not to the logger.
    void run(SupportLogsArchivePaths paths, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<SupportLogsPreparator> m_logsPreparator;
    const std::shared_ptr<ZipArchiver> m_zipArchiver;
    const std::shared_ptr<DKFileManagerProtocol> m_fileManager;
    const std::shared_ptr<Logger> m_logger;
};

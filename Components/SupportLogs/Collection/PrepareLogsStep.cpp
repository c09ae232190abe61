/*
 * Runs the preparator and then the archiver on one work folder, carrying a single Status through
 * both so that the first error is the one reported. Packing is skipped when preparing fails; the
 * folder is deleted on either path, and the completion is called exactly once, after that.
 */
#include "Components/SupportLogs/Collection/PrepareLogsStep.h"

#include <cstdio>
#include <source_location>

#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"

namespace fs = std::filesystem;

PrepareLogsStep::PrepareLogsStep(std::shared_ptr<SupportLogsPreparator> logsPreparator,
                                 std::shared_ptr<ZipArchiver> zipArchiver,
                                 std::shared_ptr<DKFileManagerProtocol> fileManager, std::shared_ptr<Logger> logger)
    : m_logsPreparator(std::move(logsPreparator)), m_zipArchiver(std::move(zipArchiver)),
      m_fileManager(std::move(fileManager)), m_logger(std::move(logger))
{
}

void PrepareLogsStep::run(SupportLogsArchivePaths paths, Completion completion)
{
    const fs::path workFolder = paths.source;
    LogDebug("[Support] Preparing logs...", nullptr, m_logger);
    Status result = m_logsPreparator->prepareLogs(workFolder);
    if (result) {
        LogDebug("[Support] Archiving logs...", nullptr, m_logger);
        // The archiver writes into the work folder's parent under the target's name; entries begin with
        // the work folder's name.
        result = m_zipArchiver->archive(workFolder, paths.target, {"-r"});
    }
    (void)m_fileManager->removeItemAtPath(workFolder);
    // Only preparing and packing decide the outcome: the result of deleting the work folder is
    // dropped.
    if (!result) {
        static constexpr const char* kMessage = "[Support] Preparing logs failed";
        std::printf("%s\n", kMessage);
        std::fflush(stdout);
        // Captured by hand because the backend is called directly; it names this function and this
        // line.
        auto location = std::source_location::current();
        CrashReportLoggerBackend().logMessage(kMessage, static_cast<int>(LoggingLevel::error),
                                              asLoggingParams(result.error()), location.file_name(),
                                              location.function_name(), static_cast<int>(location.line()));
        // The error is moved out only here, since the report above still reads it.
        completion(std::nullopt, std::move(result).error());
        return;
    }
    completion(std::move(paths.target), std::nullopt);
}

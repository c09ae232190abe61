/*
 * Turns a drive name and path into skipped entries through the provider, hands those entries to
 * the migrator and answers with the final result, so nothing is published later.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceIgnoreSkippedFilesHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceIgnoreSkippedFilesHandler::DKCommandLineServiceIgnoreSkippedFilesHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider,
    std::shared_ptr<CommandLineTransfers> uploadingFilesMigrator)
    : CommandLineCallHandler({OVCliCommand::ignoreSkippedFiles}),
      m_commandLineService(std::move(service)),
      m_skippedFilesProvider(std::move(skippedFilesProvider)),
      m_uploadingFilesMigrator(std::move(uploadingFilesMigrator))
{
}

nlohmann::json DKCommandLineServiceIgnoreSkippedFilesHandler::answer(const std::string&, const nlohmann::json& params)
{
    if (!m_skippedFilesProvider || !m_uploadingFilesMigrator)
        return errorReply(DKCommandLineSkippedProvider::kUnavailable);
    // Both parameters are passed on as optionals, so an absent one stays distinct from an empty
    // text.
    auto entries = m_skippedFilesProvider->skippedFilesWithDriveName(text(params, "driveName"), text(params, "path"));
    if (!entries)
        return errorReply(entries.error().message);
    // An empty selection ends here with its own text, so the migrator is called only with at least
    // one entry and its failure text is kept for real failures.
    if (entries->empty())
        return errorReply("No skipped files to ignore");
    // The migrator logs what failed per drive; the reply only says that something did.
    if (!m_uploadingFilesMigrator->migrateSkippedFiles(*entries))
        return errorReply("Unable to move files.");
    return statusReply("Successfully moved files");
}

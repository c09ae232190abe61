#include "Services/CommandLineService/Handlers/DKCommandLineServiceRetrySkippedFilesHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceRetrySkippedFilesHandler::DKCommandLineServiceRetrySkippedFilesHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider,
    std::shared_ptr<CommandLineTransfers> skippedFileManager, std::shared_ptr<CommandLineDriveOperations> drivesService)
    : CommandLineCallHandler({OVCliCommand::retrySkippedFiles}),
      m_commandLineService(std::move(service)),
      m_skippedFilesProvider(std::move(skippedFilesProvider)),
      m_skippedFileManager(std::move(skippedFileManager)),
      m_drivesService(std::move(drivesService))
{
}

nlohmann::json DKCommandLineServiceRetrySkippedFilesHandler::answer(const std::string&, const nlohmann::json& params)
{
    if (!m_skippedFilesProvider || !m_skippedFileManager || !m_drivesService)
        return errorReply(DKCommandLineSkippedProvider::kUnavailable);
    auto service = m_commandLineService.lock();
    if (!service)
        return errorReply(kServiceEnded);
    auto label = text(params, "driveName");
    // A label that names no drive is reported by the selection, after the connection check.
    auto drive = label ? m_drivesService->driveForLabel(*label) : std::nullopt;
    const auto& monitor = service->connectionMonitor();
    if (!monitor || !monitor->hasInternetConnection() || (drive && !monitor->hasConnectionForDriveId(drive->driveID())))
        return errorReply("You need Internet connection to retry upload");
    auto entries = m_skippedFilesProvider->skippedFilesWithDriveName(label, text(params, "path"));
    if (!entries)
        return errorReply(entries.error().message);
    if (entries->empty())
        return errorReply("No skipped files to retry");
    if (auto handed = m_skippedFileManager->retryUploads(*entries); !handed)
        return errorReply(handed.error().message);
    return statusReply("Successfully run retry upload for files");
}

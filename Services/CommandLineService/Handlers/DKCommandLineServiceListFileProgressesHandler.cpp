/*
 * Turns a drive label into a drive ID, fetches the scheduled uploads under that ID and makes one
 * row of each. The checks go from the drives service to the drive and then to the transfers, and
 * the first that fails decides the reply.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListFileProgressesHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"
#include "Services/CommandLineService/Handlers/CommandLineDateFormatter.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListFileProgressesHandler::DKCommandLineServiceListFileProgressesHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drivesService,
    std::shared_ptr<CommandLineTransfers> scheduledTransfersProvider)
    : CommandLineCallHandler({OVCliCommand::listFileProgresses}),
      m_commandLineService(std::move(service)),
      m_drivesService(std::move(drivesService)),
      m_scheduledTransfersProvider(std::move(scheduledTransfersProvider))
{
}

nlohmann::json DKCommandLineServiceListFileProgressesHandler::answer(const std::string&, const nlohmann::json& params)
{
    // Tested before the label, so without a drives service even a call that names no drive gets an
    // error and not an empty list.
    if (!m_drivesService)
        return errorReply(kDrivesUnavailable);
    // Kept as an optional with no fallback to "": an absent name gives an empty list, while an
    // empty text goes on to the lookup and may be refused there.
    auto label = text(params, "driveName");
    // The uploads are looked up by the drive: without a drive there are none.
    if (!label)
        return payloadReply(nlohmann::json::array());
    auto drive = CommandLineDriveLookup::connectedDrive(*m_drivesService, *label);
    if (!drive)
        return errorReply(drive.error());
    if (m_drivesService->pendingDriveForLabel(*label))
        return errorReply("Drive requires further configuration before it can be operated on.");
    if (!m_scheduledTransfersProvider)
        return errorReply(DKCommandLineSkippedProvider::kUnavailable);
    // Uploads are fetched by drive ID, not by label, which is why the drive has to be resolved
    // first.
    return listReply(m_scheduledTransfersProvider->scheduledUploads(drive->driveID()),
                     [&](const CommandLineRecentFile& entry) {
                         // The name in each row is the label as the caller sent it, not the
                         // drive's own name. The progress is passed on unscaled.
                         return nlohmann::json{{"driveName", *label},
                                               {"path", entry.path},
                                               {"timestamp", CommandLineDateFormatter::string(entry.modifiedAt)},
                                               {"progress", entry.progress}};
                     });
}

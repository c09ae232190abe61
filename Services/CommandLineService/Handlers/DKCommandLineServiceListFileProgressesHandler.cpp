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
    : m_commandLineService(std::move(service)),
      m_drivesService(std::move(drivesService)),
      m_scheduledTransfersProvider(std::move(scheduledTransfersProvider))
{
}

bool DKCommandLineServiceListFileProgressesHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVCliCommand::listFileProgresses;
}

std::optional<nlohmann::json> DKCommandLineServiceListFileProgressesHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    if (!canHandleEventWithName(name))
        return std::nullopt;
    if (!m_drivesService)
        return errorReply(kDrivesUnavailable);
    auto label = text(params, "driveName");
    auto payload = nlohmann::json::array();
    // The uploads are looked up by the drive: without a drive there are none.
    if (!label)
        return nlohmann::json{{"payload", std::move(payload)}};
    auto drive = CommandLineDriveLookup::connectedDrive(*m_drivesService, *label);
    if (!drive)
        return errorReply(drive.error());
    if (m_drivesService->pendingDriveForLabel(*label))
        return errorReply("Drive requires further configuration before it can be operated on.");
    if (!m_scheduledTransfersProvider)
        return errorReply(DKCommandLineSkippedProvider::kUnavailable);
    auto entries = m_scheduledTransfersProvider->scheduledUploads(drive->driveID());
    if (!entries)
        return errorReply(entries.error().message);
    for (const auto& entry : *entries) {
        payload.push_back({{"driveName", *label},
                           {"path", entry.path},
                           {"timestamp", CommandLineDateFormatter::string(entry.modifiedAt)},
                           {"progress", entry.progress}});
    }
    return nlohmann::json{{"payload", std::move(payload)}};
}

#include "Services/CommandLineService/Handlers/DKCommandLineServiceListRecentsHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"
#include "Services/CommandLineService/Handlers/CommandLineDateFormatter.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListRecentsHandler::DKCommandLineServiceListRecentsHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineTransfers> recentsProvider,
    std::shared_ptr<CommandLineDriveOperations> drivesService)
    : m_commandLineService(std::move(service)),
      m_recentsProvider(std::move(recentsProvider)),
      m_drivesService(std::move(drivesService))
{
}

bool DKCommandLineServiceListRecentsHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVCliCommand::listRecentlyUploaded;
}

std::optional<nlohmann::json> DKCommandLineServiceListRecentsHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    if (!canHandleEventWithName(name))
        return std::nullopt;
    if (!m_drivesService)
        return errorReply(kDrivesUnavailable);
    auto label = text(params, "driveName");
    if (label) {
        if (auto drive = CommandLineDriveLookup::connectedDrive(*m_drivesService, *label); !drive)
            return errorReply(drive.error());
    }
    if (!m_recentsProvider)
        return errorReply(DKCommandLineSkippedProvider::kUnavailable);
    auto groups = m_recentsProvider->recentFiles();
    if (!groups)
        return errorReply(groups.error().message);
    auto payload = nlohmann::json::array();
    if (groups->empty())
        return nlohmann::json{{"payload", std::move(payload)}};
    // The last group holds the recent files; the first the scheduled uploads.
    for (const auto& entry : groups->back()) {
        if (entry.isTransfering || (label && entry.driveName != *label))
            continue;
        payload.push_back({{"driveName", entry.driveName},
                           {"path", entry.path},
                           {"origin", entry.isOnline ? "online" : "offline"},
                           {"timestamp", CommandLineDateFormatter::string(entry.modifiedAt)}});
    }
    return nlohmann::json{{"payload", std::move(payload)}};
}

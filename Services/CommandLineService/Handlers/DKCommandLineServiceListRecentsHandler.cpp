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
    : CommandLineCallHandler({OVCliCommand::listRecentlyUploaded}),
      m_commandLineService(std::move(service)),
      m_recentsProvider(std::move(recentsProvider)),
      m_drivesService(std::move(drivesService))
{
}

nlohmann::json DKCommandLineServiceListRecentsHandler::answer(const std::string&, const nlohmann::json& params)
{
    if (!m_drivesService)
        return errorReply(kDrivesUnavailable);
    auto label = text(params, "driveName");
    if (auto drive = CommandLineDriveLookup::connectedDriveIfNamed(*m_drivesService, label); !drive)
        return errorReply(drive.error());
    if (!m_recentsProvider)
        return errorReply(DKCommandLineSkippedProvider::kUnavailable);
    // The last group holds the recent files; the first the scheduled uploads.
    auto groups = m_recentsProvider->recentFiles();
    Expected<std::vector<CommandLineRecentFile>> recents;
    if (!groups)
        recents = makeUnexpected(std::move(groups.error()));
    else if (!groups->empty())
        recents = std::move(groups->back());
    return listReply(recents, [&](const CommandLineRecentFile& entry) -> std::optional<nlohmann::json> {
        if (entry.isTransfering || (label && entry.driveName != *label))
            return std::nullopt;
        return nlohmann::json{{"driveName", entry.driveName},
                              {"path", entry.path},
                              {"origin", entry.isOnline ? "online" : "offline"},
                              {"timestamp", CommandLineDateFormatter::string(entry.modifiedAt)}};
    });
}

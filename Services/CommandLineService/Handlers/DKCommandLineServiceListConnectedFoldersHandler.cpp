#include "Services/CommandLineService/Handlers/DKCommandLineServiceListConnectedFoldersHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListConnectedFoldersHandler::DKCommandLineServiceListConnectedFoldersHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    std::shared_ptr<CommandLineFolderListings> listings)
    : m_commandLineService(std::move(service)), m_drives(std::move(drives)), m_listings(std::move(listings))
{
}

bool DKCommandLineServiceListConnectedFoldersHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVCliCommand::listConnectedFolders;
}

std::optional<nlohmann::json> DKCommandLineServiceListConnectedFoldersHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    if (!canHandleEventWithName(name))
        return std::nullopt;
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    std::optional<Drive> sourceDrive;
    if (auto label = text(params, "driveName")) {
        auto drive = CommandLineDriveLookup::connectedDrive(*m_drives, *label);
        if (!drive)
            return errorReply(drive.error());
        sourceDrive = std::move(*drive);
    }
    if (!m_listings)
        return errorReply(kOfflineFoldersUnavailable);
    auto entries = m_listings->connectedFolders(sourceDrive);
    if (!entries)
        return errorReply(entries.error().message);
    auto payload = nlohmann::json::array();
    for (const auto& entry : *entries) {
        payload.push_back({{"driveName", entry.driveName},
                           {"localPath", entry.localPath},
                           {"cloudPath", entry.cloudPath},
                           {"size", entry.size}});
    }
    return nlohmann::json{{"payload", std::move(payload)}};
}

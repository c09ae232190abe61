/*
 * Checks the optional drive name, asks the listings for the connected folders that belong to the
 * result and turns each entry into a row of the reply.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListConnectedFoldersHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListConnectedFoldersHandler::DKCommandLineServiceListConnectedFoldersHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    std::shared_ptr<CommandLineFolderListings> listings)
    : CommandLineCallHandler({OVCliCommand::listConnectedFolders}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives)), m_listings(std::move(listings))
{
}

nlohmann::json DKCommandLineServiceListConnectedFoldersHandler::answer(const std::string&, const nlohmann::json& params)
{
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    // An absent driveName goes to the lookup as an empty optional, not as an empty label. The
    // lookup runs before the listings are tested, so a name it refuses is reported even when there
    // are no listings.
    auto sourceDrive = CommandLineDriveLookup::connectedDriveIfNamed(*m_drives, text(params, "driveName"));
    if (!sourceDrive)
        return errorReply(sourceDrive.error());
    if (!m_listings)
        return errorReply(kOfflineFoldersUnavailable);
    // The source drive goes to the listings themselves, so the lambda filters nothing and makes
    // one row of each entry it is given.
    return listReply(m_listings->connectedFolders(*sourceDrive), [](const CommandLineConnectedFolderEntry& entry) {
        return nlohmann::json{{"driveName", entry.driveName},
                              {"localPath", entry.localPath},
                              {"cloudPath", entry.cloudPath},
                              {"size", entry.size}};
    });
}

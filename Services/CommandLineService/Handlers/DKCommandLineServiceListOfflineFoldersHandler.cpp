/*
 * Validates the optional drive name, then fetches the whole offline folder list and narrows it row
 * by row. The listings are not told about the drive, so the row function is the only place where
 * the name limits the reply.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListOfflineFoldersHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListOfflineFoldersHandler::DKCommandLineServiceListOfflineFoldersHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    std::shared_ptr<CommandLineFolderListings> listings)
    : CommandLineCallHandler({OVCliCommand::listOfflineFolders}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives)), m_listings(std::move(listings))
{
}

// The numbers must stay in step with the states the listings deliver: 3 reads "Partially synced",
// while 4 or -1 falls to the default.
const char* DKCommandLineServiceListOfflineFoldersHandler::stringForOfflineStatus(std::int64_t state)
{
    switch (state) {
    case 0: return "Syncing";
    case 1: return "Removing";
    case 2: return "Synced";
    case 3: return "Partially synced";
    default: return kUnknownStatus;  // never another state's text
    }
}

nlohmann::json DKCommandLineServiceListOfflineFoldersHandler::answer(
    const std::string& name, const nlohmann::json& params)
{
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    auto label = text(params, "driveName");
    // The drive found is used only for this check and goes out of scope with it; the filter below
    // works with the label.
    if (auto drive = CommandLineDriveLookup::connectedDriveIfNamed(*m_drives, label); !drive)
        return errorReply(drive.error());
    if (!m_listings)
        return errorReply(kOfflineFoldersUnavailable);
    // The return type is spelled out because the two returns, std::nullopt and a json object, have
    // different types and could not be deduced. Without a label the filter is skipped and every
    // entry becomes a row.
    auto row = [&](const CommandLineOfflineFolderEntry& entry) -> std::optional<nlohmann::json> {
        // The drive lookup ignores case; the entries are filtered by the exact name.
        if (label && entry.driveName != *label)
            return std::nullopt;
        return nlohmann::json{{"driveName", entry.driveName},
                              {"path", entry.path},
                              {"size", entry.size},
                              {"status", stringForOfflineStatus(entry.state)}};
    };
    return listReply(m_listings->offlineFolders(), row);
}

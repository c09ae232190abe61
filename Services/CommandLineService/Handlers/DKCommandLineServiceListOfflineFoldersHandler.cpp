#include "Services/CommandLineService/Handlers/DKCommandLineServiceListOfflineFoldersHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListOfflineFoldersHandler::DKCommandLineServiceListOfflineFoldersHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    std::shared_ptr<CommandLineFolderListings> listings)
    : m_commandLineService(std::move(service)), m_drives(std::move(drives)), m_listings(std::move(listings))
{
}

bool DKCommandLineServiceListOfflineFoldersHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVCliCommand::listOfflineFolders;
}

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

std::optional<nlohmann::json> DKCommandLineServiceListOfflineFoldersHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    if (!canHandleEventWithName(name))
        return std::nullopt;
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    auto label = text(params, "driveName");
    if (label) {
        if (auto drive = CommandLineDriveLookup::connectedDrive(*m_drives, *label); !drive)
            return errorReply(drive.error());
    }
    if (!m_listings)
        return errorReply(kOfflineFoldersUnavailable);
    auto entries = m_listings->offlineFolders();
    if (!entries)
        return errorReply(entries.error().message);
    auto payload = nlohmann::json::array();
    for (const auto& entry : *entries) {
        // The drive lookup ignores case; the entries are filtered by the exact name.
        if (label && entry.driveName != *label)
            continue;
        payload.push_back({{"driveName", entry.driveName},
                           {"path", entry.path},
                           {"size", entry.size},
                           {"status", stringForOfflineStatus(entry.state)}});
    }
    return nlohmann::json{{"payload", std::move(payload)}};
}

/*
 * Connects a local folder to a cloud folder or removes that connection, either at once through the
 * offline collaborator or by storing the command with the service for later. The drive is looked
 * up first, then deferral picks the route, and only after that are the paths checked, so an
 * unknown drive is reported before a missing path. No status is published here: the reply gives
 * the result or says that the command waits.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceConnectedFoldersHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Common/Models/Precomposed.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceConnectedFoldersHandler::DKCommandLineServiceConnectedFoldersHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    std::shared_ptr<CommandLineOfflineOperations> offline)
    : CommandLineCallHandler({OVCliCommand::addConnectedFolder, OVCliCommand::removeConnectedFolder}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives)), m_offline(std::move(offline))
{
}

nlohmann::json DKCommandLineServiceConnectedFoldersHandler::answer(
    const std::string& name, const nlohmann::json& params)
{
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    // Held for the whole call, because both the scheduling and the monitor used below come from
    // the service.
    auto service = m_commandLineService.lock();
    if (!service)
        return errorReply(kServiceEnded);
    bool adding = name == OVCliCommand::addConnectedFolder;
    auto localPath = precomposed(text(params, "localPath").value_or(""));
    // A removal needs no cloud path: the text stays empty, is not checked, and is passed on empty.
    auto cloudPath = adding ? precomposed(text(params, "cloudPath").value_or("")) : std::string();
    auto label = text(params, "driveName").value_or("");
    auto target = CommandLineDriveLookup::driveOrPending(*m_drives, label);
    if (!target)
        return errorReply(target.error());
    // Shared by the two routes, which check at different points: the stored one just before
    // scheduling, the direct one after the connection and collaborator checks.
    auto missing = [&]() -> std::optional<nlohmann::json> {
        if (localPath.empty())
            return errorReply("Parameter \"localPath\" is missing");
        if (adding && cloudPath.empty())
            return errorReply("Parameter \"cloudPath\" is missing");
        return std::nullopt;
    };
    auto queued = [&](const std::string& driveId, const char* reply) -> nlohmann::json {
        if (auto refusal = missing())
            return *refusal;
        bool stored = adding ? service->scheduleAddingConnectedFolder(localPath, cloudPath, driveId)
                             : service->scheduleRemovingConnectedFolder(localPath, driveId);
        return stored ? statusReply(reply) : errorReply("Unable to store the command");
    };
    const auto& monitor = service->connectionMonitor();
    // Deferral covers a pending drive and an absent monitor, so past this line target->drive has a
    // value and monitor can be dereferenced.
    if (auto wait = CommandLineDriveLookup::deferral(*target, monitor.get()))
        return queued(wait->driveId, wait->reply);
    const auto& drive = target->drive;
    // Being online is not enough, the drive needs its own connection. This case is refused, not
    // stored like the ones deferral catches.
    if (!monitor->hasConnectionForDriveId(drive->driveID()))
        return errorReply("You need Internet connection to removed connected folder");
    if (!m_offline)
        return errorReply(kOfflineFoldersUnavailable);
    if (auto refusal = missing())
        return *refusal;
    auto result = m_offline->perform(adding ? CommandLineFolderOperation::connect : CommandLineFolderOperation::disconnect,
                                     *drive, localPath, cloudPath);
    // An error without text gets a fallback that fits the command, so the caller does not receive
    // an empty message.
    if (!result) {
        auto message = result.error().message;
        if (message.empty())
            message = adding ? "Unable to create connected folder" : "Unable to remove connected folder";
        return errorReply(message);
    }
    return statusReply(adding ? "Successfully created connected folder" : "Successfully removed connected folder");
}

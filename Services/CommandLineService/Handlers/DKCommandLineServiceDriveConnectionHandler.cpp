/*
 * Connects or disconnects a configured drive found by its label. The mount state first decides
 * whether there is anything to do; if so, the operation is started, the reply says it is under
 * way, and the outcome is published when the completion runs. That completion captures a weak
 * service pointer, the command identifier and the direction, so it does not depend on the handler
 * still existing.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveConnectionHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceDriveConnectionHandler::DKCommandLineServiceDriveConnectionHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives)
    : CommandLineCallHandler({OVCliCommand::connectDrive, OVCliCommand::disconnectDrive}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives))
{
}

nlohmann::json DKCommandLineServiceDriveConnectionHandler::answer(const std::string& name, const nlohmann::json& params)
{
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    auto label = text(params, "driveName").value_or("");
    auto drive = CommandLineDriveLookup::configuredDrive(*m_drives, label, kNoDriveError, kPendingDriveError);
    if (!drive)
        return errorReply(drive.error());
    // A drive already in the wanted state is answered with an error, and no status follows. A
    // caller should therefore wait for a published status only after a "status" reply, not after
    // an "error" one.
    bool connecting = name == OVCliCommand::connectDrive;
    if (connecting && drive->mountStatus)
        return errorReply("Drive already connected");
    if (!connecting && !drive->mountStatus)
        return errorReply("Drive already disconnected");

    std::weak_ptr<DKCommandLineService> weakService = m_commandLineService;
    auto identifier = commandIdentifier(params);
    // One completion serves both directions: the captured flag picks the status name and the
    // texts, including the fallback for an error without a message. The service is locked only
    // when the outcome arrives, and without it nothing is published.
    auto publish = [weakService, identifier, connecting](const std::optional<Error>& error) {
        auto service = weakService.lock();
        if (!service)
            return;
        nlohmann::json status{{kCommandIdentifierKey, identifier}};
        if (error)
            status["error"] = !error->message.empty() ? error->message
                                                      : (connecting ? "Unable to connect drive" : "Unable to disconnect drive");
        else
            status["status"] = connecting ? "Drive connected successfully" : "Drive disconnected successfully";
        service->publishStatus(connecting ? OVCliCommand::driveConnectionStatus : OVCliCommand::driveDisconnectionStatus,
                               status);
    };
    if (connecting) {
        m_drives->connect(*drive, publish);
        return statusReply("Connecting drive");
    }
    // The flag is false here, while the configuration handler passes true so that its drive
    // reconnects at the next launch if the application ends midway.
    m_drives->disconnect(*drive, false, publish);
    return statusReply("Disconnecting drive");
}

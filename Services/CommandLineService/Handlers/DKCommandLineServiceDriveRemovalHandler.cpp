/*
 * Looks the label up among drives and pending drives, starts the matching removal and replies
 * without the outcome, so the reply only says that the work began. The outcome travels later
 * through the publish callback, which carries the caller's command identifier so that the two can
 * be matched.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveRemovalHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveConnectionHandler.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceDriveRemovalHandler::DKCommandLineServiceDriveRemovalHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives)
    : CommandLineCallHandler({OVCliCommand::removeDrive}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives))
{
}

nlohmann::json DKCommandLineServiceDriveRemovalHandler::answer(const std::string&, const nlohmann::json& params)
{
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    auto label = text(params, "driveName").value_or("");
    auto target = CommandLineDriveLookup::driveOrPending(*m_drives, label,
                                                         DKCommandLineServiceDriveConnectionHandler::kNoDriveError);
    if (!target)
        return errorReply(target.error());

    // The callback may run after this call has returned, so it holds copies and captures neither
    // this nor params. The weak pointer keeps it from prolonging the service's life; once the
    // service is gone, the outcome is dropped.
    std::weak_ptr<DKCommandLineService> weakService = m_commandLineService;
    auto publish = [weakService, identifier = commandIdentifier(params)](const std::optional<Error>& error) {
        auto service = weakService.lock();
        if (!service)
            return;
        nlohmann::json status{{kCommandIdentifierKey, identifier}};
        // An error without a message still gets a text, so a failure is not published as an empty
        // string.
        if (error)
            status["error"] = !error->message.empty() ? error->message : "Unable to remove drive";
        else
            status["status"] = "Drive removed successfully";
        service->publishStatus(OVCliCommand::driveRemovalStatus, status);
    };
    // A successful lookup has to set one of the two: pending is dereferenced here without a test
    // of its own.
    if (target->drive)
        m_drives->remove(*target->drive, publish);
    else
        m_drives->removePendingDrive(*target->pending, publish);
    return statusReply("Removing drive");
}

/*
 * Changes a drive's label and cloud start path in two phases: the refusals are settled while the
 * caller waits, then the change runs in completions and its outcome is published under the
 * caller's command identifier. An unmounted drive is just saved; a mounted one goes through
 * disconnect, save and connect, each started from the completion of the one before. The
 * completions hold the service and the drives weakly and the configurer strongly, and they use
 * only captured copies, not the handler.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceConfigureDriveHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveConnectionHandler.h"

using namespace CommandLineHandlerSupport;

namespace {

constexpr const char* kConfiguring = "Configuring drive.";

}  // namespace

DKCommandLineServiceConfigureDriveHandler::DKCommandLineServiceConfigureDriveHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    std::shared_ptr<CommandLineDriveConfiguration> configurer)
    : CommandLineCallHandler({OVCliCommand::configureDrive}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives)), m_configurer(std::move(configurer))
{
}

nlohmann::json DKCommandLineServiceConfigureDriveHandler::answer(const std::string& name, const nlohmann::json& params)
{
    using Handler = DKCommandLineServiceDriveConnectionHandler;
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    if (!m_configurer)
        return errorReply(kUnavailable);
    auto label = text(params, "driveName").value_or("");
    auto drive = CommandLineDriveLookup::configuredDrive(*m_drives, label, Handler::kNoDriveError,
                                                         Handler::kPendingDriveError);
    if (!drive)
        return errorReply(drive.error());
    // Without a new label the drive keeps its own (not the spelling the caller used to find it).
    auto newLabel = text(params, "newDriveName").value_or(drive->driveName);
    switch (m_configurer->validate(*drive, newLabel)) {
    case CommandLineLabelValidation::invalidLength: return errorReply("Drive name is too long");
    case CommandLineLabelValidation::invalidStructure: return errorReply("Drive name has invalid characters");
    case CommandLineLabelValidation::exists: return errorReply("Drive label is already in use");
    case CommandLineLabelValidation::valid: break;
    }
    // Without the parameter the drive keeps its start path. The check can fail in two ways: an
    // error, passed on with its own text, or an empty result, answered as a path that does not
    // exist. What gets saved is the path the check returned, not the text the caller sent.
    auto cloudStartPath = drive->cloudStartPath;
    if (auto requested = text(params, "cloudStartPath")) {
        auto checked = m_configurer->cloudDirectoryPath(*drive, *requested);
        if (!checked)
            return errorReply(checked.error().message);
        if (!*checked)
            return errorReply("Cloud start path does not exist.");
        cloudStartPath = **checked;
    }

    // With a weak pointer a late completion that finds the service gone publishes nothing; a
    // strong one would keep the service, and with it this handler, alive until the completion had
    // run.
    std::weak_ptr<DKCommandLineService> weakService = m_commandLineService;
    auto identifier = commandIdentifier(params);
    // Publishes the one status notification of the call.
    auto publish = [weakService, identifier](const std::optional<Error>& error) {
        auto service = weakService.lock();
        if (!service)
            return;
        nlohmann::json status{{kCommandIdentifierKey, identifier}};
        if (error)
            status["error"] = !error->message.empty() ? error->message : "Unknown error occurred";
        else
            status["status"] = "Drive updated successfully";
        service->publishStatus(OVCliCommand::driveConfigurationStatus, status);
    };
    std::weak_ptr<CommandLineDriveOperations> weakDrives = m_drives;
    auto configurer = m_configurer;
    const Drive found = *drive;

    // For an unmounted drive the save is the whole job: publish is its completion, and there is no
    // connection to restore.
    if (!found.mountStatus) {
        // Saved at once: the status may reach the caller before this reply.
        configurer->save(found, newLabel, cloudStartPath, publish);
        return statusReply(kConfiguring);
    }
    // Disconnected (it reconnects at the next launch if the application ends meanwhile), saved under the
    // new configuration, then connected again; the connection's outcome is the call's.
    m_drives->disconnect(found, true, [=](const std::optional<Error>& disconnectError) {
        // A failed disconnect ends the call before the save, so the stored configuration is left
        // untouched.
        if (disconnectError) {
            publish(disconnectError);
            return;
        }
        configurer->save(found, newLabel, cloudStartPath, [=](const std::optional<Error>& saveError) {
            auto drives = weakDrives.lock();
            if (!drives)
                return;  // the application is ending
            // The result of this reconnect is dropped, so the caller learns why the save failed,
            // whether or not the drive came back.
            if (saveError) {
                // The drive comes back as it was; the call still failed.
                drives->connect(found, [publish, saveError](const std::optional<Error>&) { publish(saveError); });
                return;
            }
            drives->connect(found, publish);
        });
    });
    // Says only that the work was started; for a mounted drive the chain above may still be
    // running.
    return statusReply(kConfiguring);
}

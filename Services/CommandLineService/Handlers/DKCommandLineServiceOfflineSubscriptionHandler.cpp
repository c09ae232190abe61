#include "Services/CommandLineService/Handlers/DKCommandLineServiceOfflineSubscriptionHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Common/Models/Precomposed.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

namespace {

struct SubscriptionMethod {
    const char* name;
    CommandLineFolderOperation operation;
    const char* success;
    const char* failure;
};

constexpr SubscriptionMethod kMethods[] = {
    {OVCliCommand::subscribePath, CommandLineFolderOperation::subscribe, "Successfully subscribed to path",
     "Unable to subscribe path"},
    {OVCliCommand::unsubscribePath, CommandLineFolderOperation::unsubscribe, "Successfully unsubscribed from path",
     "Unable to unsubscribe paths"},
    {OVCliCommand::unsubscribeAll, CommandLineFolderOperation::unsubscribeAll, "Successfully unsubscribed all paths",
     nullptr},
    {OVCliCommand::includePath, CommandLineFolderOperation::include, "Successfully included the path",
     "Unable to include path"},
    {OVCliCommand::excludePath, CommandLineFolderOperation::exclude, "Successfully excluded the path",
     "Unable to exclude path"},
};

const SubscriptionMethod* methodNamed(const std::string& name)
{
    for (const auto& method : kMethods) {
        if (name == method.name)
            return &method;
    }
    return nullptr;
}

std::vector<std::string> methodNames()
{
    std::vector<std::string> names;
    for (const auto& method : kMethods)
        names.emplace_back(method.name);
    return names;
}

}  // namespace

DKCommandLineServiceOfflineSubscriptionHandler::DKCommandLineServiceOfflineSubscriptionHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    std::shared_ptr<CommandLineOfflineOperations> offline)
    : CommandLineCallHandler(methodNames()),
      m_commandLineService(std::move(service)),
      m_drives(std::move(drives)),
      m_offline(std::move(offline))
{
}

bool DKCommandLineServiceOfflineSubscriptionHandler::queue(DKCommandLineService& service, const std::string& name,
                                                           const std::string& path, const std::string& driveId)
{
    if (name == OVCliCommand::subscribePath)
        return service.scheduleSyncingFolder(path, driveId);
    if (name == OVCliCommand::unsubscribePath)
        return service.scheduleUnsyncingFolder(path, driveId);
    if (name == OVCliCommand::unsubscribeAll)
        return service.scheduleUnsyncingAllFolders(driveId);
    if (name == OVCliCommand::includePath)
        return service.scheduleIncludingPath(path, driveId);
    if (name == OVCliCommand::excludePath)
        return service.scheduleExcludingPath(path, driveId);
    return false;
}

nlohmann::json DKCommandLineServiceOfflineSubscriptionHandler::answer(
    const std::string& name, const nlohmann::json& params)
{
    const auto* method = methodNamed(name);  // one of the handler's names
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    auto service = m_commandLineService.lock();
    if (!service)
        return errorReply(kServiceEnded);
    auto label = text(params, "driveName").value_or("");
    auto path = text(params, "path").value_or("");
    auto target = CommandLineDriveLookup::driveOrPending(*m_drives, label);
    if (!target)
        return errorReply(target.error());
    // A command that would be stored without its path could never run: refused, not "queued".
    bool needsPath = method->operation != CommandLineFolderOperation::unsubscribeAll;
    auto queued = [&](const std::string& driveId, const char* reply) -> nlohmann::json {
        if (needsPath && path.empty())
            return errorReply(kMissingPathError);
        if (!queue(*service, name, path, driveId))
            return errorReply("Unable to store the command");
        return statusReply(reply);
    };
    const auto& monitor = service->connectionMonitor();
    if (auto wait = CommandLineDriveLookup::deferral(*target, monitor.get()))
        return queued(wait->driveId, wait->reply);
    const auto& drive = target->drive;
    if (!monitor->hasConnectionForDriveId(drive->driveID()))
        return errorReply("Connection issues. No event is queued to run when user goes online");
    if (!m_offline)
        return errorReply(kOfflineFoldersUnavailable);
    if (needsPath && path.empty())
        return errorReply(kMissingPathError);

    auto result = m_offline->perform(method->operation, *drive, precomposed(path), {});
    if (method->operation == CommandLineFolderOperation::unsubscribeAll)
        return statusReply(method->success);
    if (!result) {
        // A path that does not resolve carries its own text; a refused change has the method's text.
        auto message = result.error().localizedDescription();
        return errorReply(message.empty() ? method->failure : message);
    }
    return statusReply(method->success);
}

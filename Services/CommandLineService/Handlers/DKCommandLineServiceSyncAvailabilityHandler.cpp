#include "Services/CommandLineService/Handlers/DKCommandLineServiceSyncAvailabilityHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"
#include "Services/CommandLineService/Handlers/CommandLineParameterValues.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceSyncAvailabilityHandler::DKCommandLineServiceSyncAvailabilityHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineSyncAvailability> sync)
    : CommandLineCallHandler({OVCliCommand::disableSync, OVCliCommand::showSyncState}),
      m_commandLineService(std::move(service)), m_sync(std::move(sync))
{
}

nlohmann::json DKCommandLineServiceSyncAvailabilityHandler::answer(
    const std::string& name, const nlohmann::json& params)
{
    if (!m_sync)
        return errorReply(kUnavailable);
    if (name == OVCliCommand::showSyncState)
        return nlohmann::json{{"state", m_sync->isSyncEnabled() ? "enabled" : "disabled"}};
    if (!m_sync->isInterfaceEnabled())
        return errorReply("You need Internet connection to change sync state");
    if (!m_sync->isAnyDriveMounted())
        return errorReply("You need at least one drive connected to change sync state");
    bool enable = CommandLineParameterValues::flag(params, "enable");
    m_sync->setSyncAvailability(enable);
    return statusReply(std::string("Successfully ") + (enable ? "enabled" : "disabled") + " sync");
}

#include "Services/CommandLineService/Handlers/DKCommandLineServiceNetworkStatusQueryHandler.h"

#include "Common/Constants/OVCliCommand.h"

DKCommandLineServiceNetworkStatusQueryHandler::DKCommandLineServiceNetworkStatusQueryHandler(
    std::shared_ptr<OVConnectionMonitorProtocol> monitor)
    : m_monitor(std::move(monitor))
{
}

bool DKCommandLineServiceNetworkStatusQueryHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVCliCommand::networkStatus;
}

std::optional<nlohmann::json> DKCommandLineServiceNetworkStatusQueryHandler::handleEventWithName(
    const std::string&, const nlohmann::json&, std::optional<Error>*)
{
    return nlohmann::json{{"status", m_monitor && m_monitor->isOnline() ? "online" : "offline"}};
}

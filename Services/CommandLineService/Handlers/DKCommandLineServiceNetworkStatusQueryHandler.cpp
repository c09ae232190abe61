#include "Services/CommandLineService/Handlers/DKCommandLineServiceNetworkStatusQueryHandler.h"

#include "Common/Constants/OVCliCommand.h"

DKCommandLineServiceNetworkStatusQueryHandler::DKCommandLineServiceNetworkStatusQueryHandler(
    std::shared_ptr<OVConnectionMonitorProtocol> monitor)
    : CommandLineCallHandler({OVCliCommand::networkStatus}),
      m_monitor(std::move(monitor))
{
}

nlohmann::json DKCommandLineServiceNetworkStatusQueryHandler::answer(const std::string&, const nlohmann::json&)
{
    return nlohmann::json{{"status", m_monitor && m_monitor->isOnline() ? "online" : "offline"}};
}

#include "Services/CommandLineService/Handlers/DKCommandLineServiceApplicationVersionHandler.h"

#include "Common/Constants/OVCliCommand.h"

DKCommandLineServiceApplicationVersionHandler::DKCommandLineServiceApplicationVersionHandler(
    std::function<std::string()> currentVersion)
    : m_currentVersion(std::move(currentVersion))
{
}

bool DKCommandLineServiceApplicationVersionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVCliCommand::showAppVersion;
}

std::optional<nlohmann::json> DKCommandLineServiceApplicationVersionHandler::handleEventWithName(
    const std::string&, const nlohmann::json&, std::optional<Error>*)
{
    return nlohmann::json{{"version", m_currentVersion ? m_currentVersion() : std::string()}};
}

/*
 * Answers the version command with the text the stored callback gives at the moment of the call,
 * so nothing is cached; an empty callback gives an empty text.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceApplicationVersionHandler.h"

#include "Common/Constants/OVCliCommand.h"

DKCommandLineServiceApplicationVersionHandler::DKCommandLineServiceApplicationVersionHandler(
    std::function<std::string()> currentVersion)
    : CommandLineCallHandler({OVCliCommand::showAppVersion}),
      m_currentVersion(std::move(currentVersion))
{
}

nlohmann::json DKCommandLineServiceApplicationVersionHandler::answer(const std::string&, const nlohmann::json&)
{
    return nlohmann::json{{"version", m_currentVersion ? m_currentVersion() : std::string()}};
}

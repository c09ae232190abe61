#include "Services/CommandLineService/Handlers/DKCommandLineServiceUnavailableHandler.h"

#include <algorithm>

DKCommandLineServiceUnavailableHandler::DKCommandLineServiceUnavailableHandler(std::vector<std::string> names,
                                                                               std::string reason)
    : m_names(std::move(names)), m_reason(std::move(reason))
{
}

bool DKCommandLineServiceUnavailableHandler::canHandleEventWithName(const std::string& name)
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::optional<nlohmann::json> DKCommandLineServiceUnavailableHandler::handleEventWithName(const std::string&,
                                                                                          const nlohmann::json&,
                                                                                          std::optional<Error>*)
{
    return nlohmann::json{{"error", m_reason}};
}

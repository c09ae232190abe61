/*
 * Reports the application's log level as a number, obtained from the function given at
 * construction.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceLoadLogLevelActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Common/Logger/Logger.h"

DKUIActionServiceLoadLogLevelActionHandler::DKUIActionServiceLoadLogLevelActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService, LogLevel logLevel)
    : m_uiActionService(std::move(uiActionService)), m_logLevel(std::move(logLevel))
{
}

bool DKUIActionServiceLoadLogLevelActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::loadLoglevel;
}

std::optional<nlohmann::json> DKUIActionServiceLoadLogLevelActionHandler::handleEventWithName(
    const std::string&, const nlohmann::json&, std::optional<Error>*)
{
    // Calling an empty std::function throws, so without one the info level is reported. The
    // function is asked on each call, so a level changed at run time shows in the next reply.
    int level = m_logLevel ? m_logLevel() : static_cast<int>(LoggingLevel::info);
    return nlohmann::json{{"level", level}};
}

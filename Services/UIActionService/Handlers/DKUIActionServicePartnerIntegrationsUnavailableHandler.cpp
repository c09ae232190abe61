/*
 * Stands in for the partner-integration handlers by giving their calls one fixed error reply,
 * whatever the parameters.
 */
#include "Services/UIActionService/Handlers/DKUIActionServicePartnerIntegrationsUnavailableHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"

DKUIActionServicePartnerIntegrationsUnavailableHandler::DKUIActionServicePartnerIntegrationsUnavailableHandler(
    std::weak_ptr<DKUIActionService> uiActionService)
    : m_uiActionService(std::move(uiActionService))
{
}

bool DKUIActionServicePartnerIntegrationsUnavailableHandler::canHandleEventWithName(const std::string& name)
{
    // The load and click names are also accepted by the working handlers, so registering both
    // kinds together would make them compete.
    return name == OVUiActionEvent::loadIntegrationActions || name == OVUiActionEvent::integrationAction ||
           name == OVUiActionEvent::collaborationAction;
}

std::optional<nlohmann::json> DKUIActionServicePartnerIntegrationsUnavailableHandler::handleEventWithName(
    const std::string&, const nlohmann::json&, std::optional<Error>*)
{
    // The error travels inside the reply; the error argument is left untouched.
    return nlohmann::json{{"error", kUnavailableMessage}};
}

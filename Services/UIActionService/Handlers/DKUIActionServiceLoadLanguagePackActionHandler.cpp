/*
 * Replies with the extension's menu and badge texts, read anew from the language pack on each
 * call. Neither the parameters nor the service are consulted, so the answer doesn't depend on a
 * mounted drive.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceLoadLanguagePackActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/Strings/DKFinderExtensionLanguagePack.h"

DKUIActionServiceLoadLanguagePackActionHandler::DKUIActionServiceLoadLanguagePackActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService)
    : m_uiActionService(std::move(uiActionService))
{
}

bool DKUIActionServiceLoadLanguagePackActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::loadLanguagePack;
}

std::optional<nlohmann::json> DKUIActionServiceLoadLanguagePackActionHandler::handleEventWithName(
    const std::string&, const nlohmann::json&, std::optional<Error>*)
{
    auto pack = DKFinderExtensionLanguagePack::languagePack();
    // A pack that is not an object is replaced by an empty one, so the key holds an object in
    // every reply.
    return nlohmann::json{{"finderExtensionLanguagePack", pack.is_object() ? pack : nlohmann::json::object()}};
}

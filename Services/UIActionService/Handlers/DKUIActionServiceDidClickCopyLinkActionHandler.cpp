/*
 * Answers the copy-link event by leaving the whole call to startSingleItemAction, set up for
 * CopyLinkActionItem; this handler adds just the event name and the requester method to run.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickCopyLinkActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/Handlers/DKUIActionSingleItemCall.h"

DKUIActionServiceDidClickCopyLinkActionHandler::DKUIActionServiceDidClickCopyLinkActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService)
    : m_uiActionService(std::move(uiActionService))
{
}

bool DKUIActionServiceDidClickCopyLinkActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::copyLinkAction;
}

std::optional<nlohmann::json> DKUIActionServiceDidClickCopyLinkActionHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    // The lambda captures nothing and works only on its arguments, so it does not depend on the
    // lifetime of this handler. The completion is moved through to copyLink, which reports the
    // outcome to it.
    return startSingleItemAction<CopyLinkActionItem>(m_uiActionService, name, params,
                                                   [](DKUIActionsRequester& requester, const CopyLinkActionItem& item,
                                                      DKUIActionsRequester::Completion completion) {
                                                       requester.copyLink(item, std::move(completion));
                                                   });
}

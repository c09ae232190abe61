/*
 * Passes a click on the view-in-cloud action to the shared single-item routine, which reads the
 * parameters, builds the item, starts the request and logs its outcome. What this handler adds is
 * the event name it accepts, the item type and the requester method to call.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickViewInCloudActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/Handlers/DKUIActionSingleItemCall.h"

DKUIActionServiceDidClickViewInCloudActionHandler::DKUIActionServiceDidClickViewInCloudActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService)
    : m_uiActionService(std::move(uiActionService))
{
}

bool DKUIActionServiceDidClickViewInCloudActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::viewInCloudAction;
}

std::optional<nlohmann::json> DKUIActionServiceDidClickViewInCloudActionHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    // The item type must be spelled out because no argument reveals it. The completion is moved on
    // to the requester, which decides when it runs.
    return startSingleItemAction<ViewInCloudActionItem>(m_uiActionService, name, params,
                                                   [](DKUIActionsRequester& requester, const ViewInCloudActionItem& item,
                                                      DKUIActionsRequester::Completion completion) {
                                                       requester.viewInCloud(item, std::move(completion));
                                                   });
}

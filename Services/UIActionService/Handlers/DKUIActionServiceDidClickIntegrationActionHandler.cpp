/*
 * Turns a click on a partner action into one request for everything currently selected on the
 * drive. The handler reads the action from the nested entry and the drive from the top level,
 * splits the selection into file and folder ids, hands the item to the service's requester and
 * replies before the request ends. The completion given to the requester only logs the outcome.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickIntegrationActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

DKUIActionServiceDidClickIntegrationActionHandler::DKUIActionServiceDidClickIntegrationActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService)
    : m_uiActionService(std::move(uiActionService))
{
}

bool DKUIActionServiceDidClickIntegrationActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::integrationAction;
}

std::optional<nlohmann::json> DKUIActionServiceDidClickIntegrationActionHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    auto service = m_uiActionService.lock();
    if (!service)
        return std::nullopt;
    // value() throws on JSON that is not an object, so the type is tested first; without the key
    // the entry stays null.
    nlohmann::json entry = params.is_object() ? params.value("integrationAction", nlohmann::json()) : nlohmann::json();
    auto entryActionId = DKUIActionCallParameters::text(entry, "entryActionId");
    auto appId = DKUIActionCallParameters::text(entry, "appId");
    auto driveId = DKUIActionCallParameters::text(params, "driveId");
    auto drive = service->mountedDriveForDriveId(driveId.value_or(""));
    if (!drive || !entryActionId || !appId)
        return std::nullopt;
    InvokePartnerIntegrationActionItem item{*entryActionId, *appId, drive, {}, {}};
    // Whatever is not a folder counts as a file: two documents and one folder give two fileIds and
    // one folderId. An empty selection is still sent, with both lists empty.
    for (const auto& selected : service->currentSelectedItems(drive->driveID())) {
        if (selected->type() == partnerkit::FileSystemItemType::folder)
            item.folderIds.push_back(selected->id());
        else
            item.fileIds.push_back(selected->id());
    }
    std::shared_ptr<Logger> logger = service->logger();
    nlohmann::json logParameters{{"entryActionId", *entryActionId}, {"appId", *appId}, {"eventName", name}, {"driveId", *driveId}};
    // The completion owns the logger and the parameters because it can run after this call has
    // returned. It is mutable since it adds the error details and then moves the parameters into
    // the log call.
    service->uiActionsRequester()->invokePartnerIntegration(
        item, [logger, logParameters](std::optional<DKUIActionInfo>, std::optional<Error> error) mutable {
            if (error)
                logParameters["errorInfo"] = error->userInfo.is_object() ? error->userInfo : nlohmann::json::object();
            DKUIActionCallParameters::logOutcome(*logger, std::move(logParameters), error);
        });
    return DKUIActionCallParameters::okReply();
}

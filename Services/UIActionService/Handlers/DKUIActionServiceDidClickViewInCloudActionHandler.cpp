#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickViewInCloudActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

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
    auto service = m_uiActionService.lock();
    if (!service)
        return std::nullopt;
    auto driveId = DKUIActionCallParameters::text(params, "driveId");
    auto drive = service->mountedDriveForDriveId(driveId.value_or(""));
    auto path = DKUIActionCallParameters::text(params, "path");
    auto isFolder = DKUIActionCallParameters::flag(params, "type");
    if (!drive || !path || !isFolder)
        return std::nullopt;
    std::shared_ptr<Logger> logger = service->logger();
    nlohmann::json logParameters{{"path", *path}, {"eventName", name}, {"driveId", *driveId}};
    service->uiActionsRequester()->viewInCloud(
        ViewInCloudActionItem{*path, *isFolder, drive},
        [logger, logParameters](std::optional<DKUIActionInfo>, std::optional<Error> error) {
            DKUIActionCallParameters::logOutcome(*logger, logParameters, error);
        });
    return DKUIActionCallParameters::okReply();
}

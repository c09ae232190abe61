/*
 * Resolves the clicked item to its id through the service and has the requester build the direct
 * link from it. The reply only confirms that the parameters were usable; the outcome goes to the
 * log and the requester's delegate.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickCopyDirectLinkActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

DKUIActionServiceDidClickCopyDirectLinkActionHandler::DKUIActionServiceDidClickCopyDirectLinkActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService)
    : m_uiActionService(std::move(uiActionService))
{
}

bool DKUIActionServiceDidClickCopyDirectLinkActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::copyDirectLinkAction;
}

std::optional<nlohmann::json> DKUIActionServiceDidClickCopyDirectLinkActionHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    auto service = m_uiActionService.lock();
    if (!service)
        return std::nullopt;
    auto driveId = DKUIActionCallParameters::text(params, "driveId");
    auto drive = service->mountedDriveForDriveId(driveId.value_or(""));
    auto path = DKUIActionCallParameters::text(params, "path");
    auto isFolder = DKUIActionCallParameters::flag(params, "type");
    // isFolder is tested for presence, not for its value: false is a valid answer and means a
    // file.
    if (!drive || !path || !isFolder)
        return std::nullopt;
    // Waits for the item's metadata; the direct link itself needs no request.
    auto itemId = service->fileIdForPath(*path, *isFolder, *drive);
    // The id may be absent at this point. The requester then reports the item as not available,
    // and the reply is still OK.
    std::shared_ptr<Logger> logger = service->logger();
    nlohmann::json logParameters{{"path", *path}, {"eventName", name}, {"driveId", *driveId}};
    // The completion owns the logger and its parameters, so it needs neither this handler nor the
    // service.
    service->uiActionsRequester()->copyDirectLink(
        CopyDirectLinkActionItem{*path, itemId, *isFolder, drive},
        [logger, logParameters](std::optional<DKUIActionInfo>, std::optional<Error> error) {
            DKUIActionCallParameters::logOutcome(*logger, logParameters, error);
        });
    return DKUIActionCallParameters::okReply();
}

/*
 * Starts one share request for a list of paths on a mounted drive and replies without waiting for
 * its result. The parameters are read first, then the request is handed to the service's requester
 * together with a completion that logs how it ended.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickShareActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

DKUIActionServiceDidClickShareActionHandler::DKUIActionServiceDidClickShareActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService)
    : m_uiActionService(std::move(uiActionService))
{
}

bool DKUIActionServiceDidClickShareActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::shareAction;
}

std::optional<nlohmann::json> DKUIActionServiceDidClickShareActionHandler::handleEventWithName(
    const std::string& name, const nlohmann::json& params, std::optional<Error>*)
{
    auto service = m_uiActionService.lock();
    if (!service)
        return std::nullopt;
    auto driveId = DKUIActionCallParameters::text(params, "driveId");
    auto drive = service->mountedDriveForDriveId(driveId.value_or(""));
    auto paths = DKUIActionCallParameters::texts(params, "paths");
    auto isFolder = DKUIActionCallParameters::flag(params, "type");
    // A call without a mounted drive, the paths or the folder flag gets no reply and starts
    // nothing.
    if (!drive || !paths || !isFolder)
        return std::nullopt;
    std::shared_ptr<Logger> logger = service->logger();
    // One folder flag covers the whole list, so it is logged once beside the paths.
    nlohmann::json logParameters{{"paths", *paths}, {"folders", *isFolder}, {"eventName", name}, {"driveId", *driveId}};
    // Logger and parameters are captured by value, so the completion needs neither this handler
    // nor the service to be alive.
    service->uiActionsRequester()->share(
        ShareActionItem{*paths, *isFolder, drive},
        [logger, logParameters](std::optional<DKUIActionInfo>, std::optional<Error> error) {
            DKUIActionCallParameters::logOutcome(*logger, logParameters, error);
        });
    return DKUIActionCallParameters::okReply();
}

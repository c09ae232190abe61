// The shape every action on one item of a mounted drive shares: read "driveId", "path" and "type" (the
// folder flag), start the request through the requester and answer {"status": "ok"} at once; the
// request's outcome is logged when it ends. Nothing is answered (none) when the service is gone, the
// drive is not mounted or a parameter is missing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

// start: (requester, item, completion), starting the request for the item (an action item built from the
// path, the folder flag and the drive).
template <typename Item, typename Start>
std::optional<nlohmann::json> startSingleItemAction(const std::weak_ptr<DKUIActionService>& weakService, const std::string& name,
                                                    const nlohmann::json& params, Start start)
{
    auto service = weakService.lock();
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
    start(*service->uiActionsRequester(), Item{*path, *isFolder, drive},
          [logger, logParameters](std::optional<DKUIActionInfo>, std::optional<Error> error) {
              DKUIActionCallParameters::logOutcome(*logger, logParameters, error);
          });
    return DKUIActionCallParameters::okReply();
}

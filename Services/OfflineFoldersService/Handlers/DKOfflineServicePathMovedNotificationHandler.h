// "path_moved" {"drive_id", "source", "target"}: the sync-path statuses move with the path.
#pragma once

#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

// Passes a move seen by the sync engine to the service as a single call and reports success. Both
// ends are wrapped as SubscribedPath values of the same type, so the compiler would not notice
// source and target being swapped.
class DKOfflineServicePathMovedNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override { return {"path_moved"}; }

private:
    Status handleWithService(DKOfflineService& service, const std::string&, const nlohmann::json& params) override
    {
        service.movePathFromSource(SubscribedPath::subscribedPathWithPath(textOf(params, "source")),
                                   SubscribedPath::subscribedPathWithPath(textOf(params, "target")), textOf(params, "drive_id"));
        return {};
    }
};

// "subscription_changed" and "exclusion_changed": the subscribed paths and connected folders of every
// connected drive are fetched again; an exclusion change is first published to the IPC clients.
#pragma once

#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

class DKOfflineServiceSubscriptionChangedNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override { return {"subscription_changed", "exclusion_changed"}; }

private:
    Status handleWithService(DKOfflineService& service, const std::string& name, const nlohmann::json& params) override
    {
        if (name == "exclusion_changed")
            service.populateExclusionChange(optionalPath(params, "source"), optionalPath(params, "target"),
                                            textOf(params, "drive_id"));
        service.reloadData();
        return {};
    }
};

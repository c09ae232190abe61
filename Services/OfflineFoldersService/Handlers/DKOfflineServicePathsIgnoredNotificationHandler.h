// "paths_ignored" {"drive_id", "paths"}: fired on the event bus unchanged.
#pragma once

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

// Forwards the engine's list of ignored paths to event bus listeners without looking inside it.
// The service itself is not changed, and without a dispatcher the notification still counts as
// handled.
class DKOfflineServicePathsIgnoredNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override { return {"paths_ignored"}; }

private:
    Status handleWithService(DKOfflineService& service, const std::string&, const nlohmann::json& params) override
    {
        // A missing "paths" reaches the listeners as a json null, not as an empty list.
        if (service.listenersDispatcher())
            service.listenersDispatcher()->fireEvent(std::make_shared<DKOfflineServicePathsIgnoredEvent>(
                textOf(params, "drive_id"), params.value("paths", nlohmann::json())));
        return {};
    }
};

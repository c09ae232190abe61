// "unsynced_content_moved": the user is told that skipped files of unsynced folders were moved to the desktop.
#pragma once

#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

class DKOfflineServiceUnsyncedContentMovedNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override { return {"unsynced_content_moved"}; }

private:
    Status handleWithService(DKOfflineService& service, const std::string&, const nlohmann::json&) override
    {
        service.notifications()->showUnsyncedContentMoved();
        return {};
    }
};

// "connected_folder_registered" and "connected_folder_unregistered": the user is told, then the connected
// folders of every connected drive are fetched again.
#pragma once

#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

// Turns two notification names into a notice for the user and one shared refresh. The base passes
// on the name it was called with, and that name picks the notice; the reload follows for both.
class DKOfflineServiceConnectedFolderChangedNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    using DKOfflineServiceNotificationHandler::DKOfflineServiceNotificationHandler;
    std::vector<std::string> notificationNames() const override
    {
        return {"connected_folder_registered", "connected_folder_unregistered"};
    }

private:
    Status handleWithService(DKOfflineService& service, const std::string& name, const nlohmann::json& params) override
    {
        // The else branch relies on notificationNames listing just these two names; a third would
        // be announced as unregistered.
        if (name == "connected_folder_registered")
            service.notifications()->showConnectedFolderRegistered(flagOf(params, "connected_folders_unregistered"));
        else
            service.notifications()->showConnectedFolderUnregistered(flagOf(params, "cloud_folder_deleted"));
        service.reloadConnectedFolders();
        return {};
    }
};

// Builds the application's UI-action service once at start-up: the service as the requester's delegate,
// its handlers in the order the dispatcher asks them, and its place on the IPC server for the prefix
// "uiaction".
#pragma once

#include <functional>
#include <memory>

#include "Services/UIActionService/DKUIActionSearchPresenting.h"
#include "Services/UIActionService/DKUIActionService.h"

class OrvaneDriveServerIncomingCallsDispatcher;

class DKUIActionServiceFactory {
public:
    struct Parts {
        DKUIActionService::Collaborators service;
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> callsDispatcher;  // none: no IPC calls
        std::shared_ptr<DKUIActionSearchPresenting> searchPresenter;               // none: search opens nothing
        std::function<int()> logLevel;  // the user preferences' level (500 debug, 400 info)
    };
    static std::shared_ptr<DKUIActionService> uiActionService(Parts parts);
};

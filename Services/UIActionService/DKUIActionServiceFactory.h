// Builds the application's UI-action service once at start-up: the service as the requester's delegate,
// its handlers in the order the dispatcher asks them, and its place on the IPC server for the prefix
// "uiaction".
#pragma once

#include <functional>
#include <memory>

#include "Components/Locking/OVLockStatusFetcher.h"
#include "Components/OpenFileManager/CollaborationPresenting.h"
#include "Platform/Dispatch/DispatchQueue.h"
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
        std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher;  // none: every item counts as unlocked
        // The co-editing dialogs and sessions of the co-editing action; none: that action answers empty.
        std::shared_ptr<CollaborationPresenting> collaboration;
        DispatchQueuePtr sessionQueue;  // where co-editing sessions start; none: the main queue
    };
    static std::shared_ptr<DKUIActionService> uiActionService(Parts parts);
};

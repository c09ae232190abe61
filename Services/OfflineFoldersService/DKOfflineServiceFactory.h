// Builds the application's offline service once at start-up: its logger ("offline.log"), the call and
// notification handler tables, and its place on the IPC server for the prefix "offline".
#pragma once

#include <memory>
#include <string>

#include "Services/OfflineFoldersService/DKOfflineService.h"

class OrvaneDriveServerIncomingCallsDispatcher;
class OVBackendProvider;
class OVConnectionMonitorProtocol;

class DKOfflineServiceFactory {
public:
    struct Parts {
        DKOfflineService::Collaborators service;
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> callsDispatcher;  // none: no IPC calls
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;            // required
        std::shared_ptr<OVBackendProvider> backendProvider;                        // for "task_completed"
        std::string connectedSuffix = "Connected";
        bool logToOwnFile = true;  // "offline.log" in the logs folder, besides the shared logger's backends
    };
    static std::shared_ptr<DKOfflineService> offlineService(Parts parts);
};

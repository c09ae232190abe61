// The "offline_" IPC calls the file-manager extension and the other clients send the application, as one
// table of name -> handler registered on the offline service. Every handler replies at once; a change that
// needs a connection is refused with a user notice and still answered {"status": "ok"}.
#pragma once

#include <memory>

#include "Services/OfflineFoldersService/DKOfflineService.h"

class OVConnectionMonitorProtocol;
class ConnectedFolderNameProvider;

// Stateless; the handlers hold the service weakly and the connection monitor strongly.
class DKOfflineServiceCallHandlers {
public:
    DKOfflineServiceCallHandlers() = delete;

    // connectionMonitor must not be null; connectedSuffix: the word of a connected copy's name ("Connected").
    static void registerAll(const std::shared_ptr<DKOfflineService>& service,
                            std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                            const std::string& connectedSuffix);
    // True when every mounted drive's cloud start path lies at or under "Shared" (also with no mounted drive).
    static bool isCloudStartPathUnderSharedForAllMountedDrives(const DKOfflineService& service);
};

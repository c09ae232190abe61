// Builds the application's drive remover together with its token revoker, so that removing a drive
// (by the user, the command-line tool or a remote wipe) also asks the service to revoke its token.
#pragma once

#include <memory>

#include "Components/DriveOperationCoordinators/DKDriveRemover.h"

class OVBackendProvider;
class OVConnectionMonitorProtocol;

class DKDriveRemoverFactory {
public:
    // The remover over `collaborators`, whose token revoker (when none is given) is a new DKTokenRevoker
    // over the backend provider and the connection monitor, retrying on the main queue.
    static std::shared_ptr<DKDriveRemover> driveRemover(DKDriveRemover::Collaborators collaborators,
                                                        std::shared_ptr<OVBackendProvider> backendProvider,
                                                        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor);
};

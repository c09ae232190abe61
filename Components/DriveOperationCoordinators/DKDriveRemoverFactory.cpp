// The drive remover with its token revoker.
#include "Components/DriveOperationCoordinators/DKDriveRemoverFactory.h"

#include "Components/DriveOperationCoordinators/DKTokenRevoker.h"

// Fills in the one collaborator the caller may leave out, the token revoker, and passes the whole
// set on to a new remover. The remover then shares ownership of the revoker, which holds it for
// retries.
std::shared_ptr<DKDriveRemover> DKDriveRemoverFactory::driveRemover(DKDriveRemover::Collaborators collaborators,
                                                                    std::shared_ptr<OVBackendProvider> backendProvider,
                                                                    std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
{
    // A revoker supplied by the caller is kept, and the other two arguments are then not used.
    if (!collaborators.tokenRevoker) {
        DKTokenRevoker::Collaborators revokerParts;
        revokerParts.backendProvider = std::move(backendProvider);
        revokerParts.connectionMonitor = std::move(connectionMonitor);
        collaborators.tokenRevoker = DKTokenRevoker::create(std::move(revokerParts));
    }
    return std::make_shared<DKDriveRemover>(std::move(collaborators));
}

#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionUnmountDriveStep.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

std::shared_ptr<DKRemoteActionUnmountDriveStep> DKRemoteActionUnmountDriveStep::stepWithDriveConnector(
    std::shared_ptr<DKRemoteActionDriveOperations> driveConnector, std::shared_ptr<Drive> drive)
{
    return std::make_shared<DKRemoteActionUnmountDriveStep>(std::move(driveConnector), std::move(drive));
}

DKRemoteActionUnmountDriveStep::DKRemoteActionUnmountDriveStep(std::shared_ptr<DKRemoteActionDriveOperations> driveConnector,
                                                               std::shared_ptr<Drive> drive)
    : m_driveConnector(std::move(driveConnector)), m_drive(std::move(drive))
{
}

Status DKRemoteActionUnmountDriveStep::execute()
{
    auto done = std::make_shared<DispatchSemaphore>();
    auto succeeded = std::make_shared<bool>(false);
    m_driveConnector->disconnect(m_drive, [done, succeeded](bool success, std::optional<Error>) {
        *succeeded = success;
        done->signal();
    });
    done->wait();
    if (!*succeeded)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Filesystem process termination failed"));
    return {};
}

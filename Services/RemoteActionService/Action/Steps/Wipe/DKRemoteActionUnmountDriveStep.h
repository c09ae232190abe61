// Disconnects a drive by force, without reconnecting it.
#pragma once

#include <memory>

#include "Services/RemoteActionService/DKRemoteActionDriveOperations.h"
#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"

// Immutable; blocks its action's thread until the connector answers.
class DKRemoteActionUnmountDriveStep final : public DKRemoteActionStepProtocol {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remote.action.unmount.step";

    static std::shared_ptr<DKRemoteActionUnmountDriveStep> stepWithDriveConnector(
        std::shared_ptr<DKRemoteActionDriveOperations> driveConnector, std::shared_ptr<Drive> drive);
    DKRemoteActionUnmountDriveStep(std::shared_ptr<DKRemoteActionDriveOperations> driveConnector, std::shared_ptr<Drive> drive);

    // Fails with kErrorDomain -1 "Filesystem process termination failed".
    Status execute() override;
    std::string description() const override { return "DKRemoteActionUnmountDriveStep"; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKRemoteActionDriveOperations> m_driveConnector;
    const std::shared_ptr<Drive> m_drive;
};

// Stops the sync engine's syncing of one drive ("stop_sync").
#pragma once

#include <memory>

#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"

// Immutable; blocks its action's thread until the engine answers.
class DKRemoteActionStopSyncServiceStep final : public DKRemoteActionStepProtocol {
public:
    static std::shared_ptr<DKRemoteActionStopSyncServiceStep> stepWithDesktopSyncManager(
        std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<Drive> drive);
    DKRemoteActionStopSyncServiceStep(std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<Drive> drive);

    // Fails with the engine's error (code 600 when no engine runs).
    Status execute() override;
    std::string description() const override { return "DKRemoteActionStopSyncServiceStep"; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKRemoteActionSyncEngine> m_syncEngine;
    const std::shared_ptr<Drive> m_drive;
};

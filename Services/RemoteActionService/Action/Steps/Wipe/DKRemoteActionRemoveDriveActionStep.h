// Removes a drive for good: the sync engine is told to drop it and wipe what it had not synchronized yet,
// then the drive remover removes the drive, its token, folders and preferences.
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "Services/RemoteActionService/DKRemoteActionDriveOperations.h"
#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"

// Immutable; blocks its action's thread until the remover answers (the engine's answer is not awaited).
class DKRemoteActionRemoveDriveActionStep final : public DKRemoteActionStepProtocol {
public:
    // wipeUnsyncedFiles: false keeps the files the engine had not synchronized (the directory-domain
    // check's removal when it could not tell the domain).
    DKRemoteActionRemoveDriveActionStep(std::shared_ptr<DKRemoteActionSyncEngine> syncEngine,
                                        std::shared_ptr<DKRemoteActionDriveOperations> driveRemover,
                                        std::shared_ptr<Drive> drive, bool wipeUnsyncedFiles = true);

    // Fails with the remover's error.
    Status execute() override;
    std::string description() const override { return "DKRemoteActionRemoveDriveActionStep"; }
    bool wipesUnsyncedFiles() const { return m_wipeUnsyncedFiles; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKRemoteActionSyncEngine> m_syncEngine;
    const std::shared_ptr<DKRemoteActionDriveOperations> m_driveRemover;
    const std::shared_ptr<Drive> m_drive;
    const bool m_wipeUnsyncedFiles;
};

// Is the document locked in the cloud, and may it still be co-edited: a lock of another user outside a
// co-editing session stops the chain; a session's lock is passed on for the integration step.
#pragma once

#include <memory>

#include "Components/Locking/OVLockStatusFetcher.h"
#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"

// Completes on the thread on which the fetcher answers.
class RemoteFileLockStep final : public WeaklyPerformedStep<RemoteFileLockStep, OpenFileRecordD, OpenFileRecordE> {
public:
    explicit RemoteFileLockStep(std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher);
    // Fails with the fetcher's error, or with fileLocked (the cloud path's last component, the owner).
    void run(OpenFileRecordD input, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<OVLockStatusFetcher> m_lockStatusFetcher;
};

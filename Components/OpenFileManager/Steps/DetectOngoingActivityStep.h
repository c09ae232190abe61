// Stops the chain when a co-editing dialog or session of the same document is already open, after
// bringing that window back.
#pragma once

#include <memory>

#include "Components/OpenFileManager/CollaborationPresenting.h"
#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Completes on `queue` (the main queue, where the presenter's tables live).
class DetectOngoingActivityStep final : public WeaklyPerformedStep<DetectOngoingActivityStep, OpenFileRecordB, OpenFileRecordB> {
public:
    // notificationCenter is held weakly: the handler that owns both outlives its chains.
    DetectOngoingActivityStep(std::weak_ptr<CollaborationPresenting> notificationCenter, DispatchQueuePtr queue = DispatchQueue::main());
    // Fails with ongoingActivityPresent.
    void run(OpenFileRecordB input, Completion completion);

private:
    // Set once in the constructor.
    const std::weak_ptr<CollaborationPresenting> m_notificationCenter;
    const DispatchQueuePtr m_queue;
};

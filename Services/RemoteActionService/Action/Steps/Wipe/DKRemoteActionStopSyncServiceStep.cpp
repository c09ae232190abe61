#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionStopSyncServiceStep.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

std::shared_ptr<DKRemoteActionStopSyncServiceStep> DKRemoteActionStopSyncServiceStep::stepWithDesktopSyncManager(
    std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<Drive> drive)
{
    return std::make_shared<DKRemoteActionStopSyncServiceStep>(std::move(syncEngine), std::move(drive));
}

DKRemoteActionStopSyncServiceStep::DKRemoteActionStopSyncServiceStep(std::shared_ptr<DKRemoteActionSyncEngine> syncEngine,
                                                                     std::shared_ptr<Drive> drive)
    : m_syncEngine(std::move(syncEngine)), m_drive(std::move(drive))
{
}

Status DKRemoteActionStopSyncServiceStep::execute()
{
    auto done = std::make_shared<DispatchSemaphore>();
    auto outcome = std::make_shared<std::optional<Error>>();
    m_syncEngine->stopSync(*m_drive, [done, outcome](std::optional<Error> error) {
        *outcome = std::move(error);
        done->signal();
    });
    done->wait();
    if (*outcome)
        return makeUnexpected(std::move(**outcome));
    return {};
}

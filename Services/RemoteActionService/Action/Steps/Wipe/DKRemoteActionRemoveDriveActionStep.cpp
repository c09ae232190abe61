#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionRemoveDriveActionStep.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

DKRemoteActionRemoveDriveActionStep::DKRemoteActionRemoveDriveActionStep(
    std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<DKRemoteActionDriveOperations> driveRemover,
    std::shared_ptr<Drive> drive, bool wipeUnsyncedFiles)
    : m_syncEngine(std::move(syncEngine)), m_driveRemover(std::move(driveRemover)), m_drive(std::move(drive)),
      m_wipeUnsyncedFiles(wipeUnsyncedFiles)
{
}

Status DKRemoteActionRemoveDriveActionStep::execute()
{
    if (m_syncEngine)
        m_syncEngine->removeDrive(*m_drive, m_wipeUnsyncedFiles, [](std::optional<Error>) {});
    auto done = std::make_shared<DispatchSemaphore>();
    auto outcome = std::make_shared<std::optional<Error>>();
    auto drive = m_drive;
    m_driveRemover->remove(m_drive, [done, outcome, drive](bool success, std::optional<Error> error) {
        if (success) {
            Logger::sharedLogger()->info("Remote action - Drive removed", {{"drive", drive->driveName}});
        } else {
            Error failure = error ? *error : Error::make("com.orvane.drives.remover", -1, "Drive not removed");
            Logger::sharedLogger()->error("Remote action - Drive not removed",
                                          {{"drive", drive->driveName}, {"error", failure.message}});
            *outcome = std::move(failure);
        }
        done->signal();
    });
    done->wait();
    if (*outcome)
        return makeUnexpected(std::move(**outcome));
    return {};
}

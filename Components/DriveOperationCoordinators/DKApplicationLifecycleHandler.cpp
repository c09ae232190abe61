// Drive work at start and quit.
#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"

#include <atomic>

#include "Common/Logger/Logger.h"
#include "Components/Alerts/OVAlertsFactory.h"
#include "Platform/Dispatch/DispatchGroup.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
// An absent error gives an empty string, so a failure can be logged whether or not the connector
// supplied one.
std::string message(const std::optional<Error>& error) { return error ? error->message : std::string(); }

// A drive counts as mounted from the moment the service records the mount, before its own flag follows
// on the service's queue: a quit in between still unmounts it.
bool isMounted(const DKDrivesService& service, const std::string& uuid, const Drive& drive)
{
    return drive.mountStatus || service.isDriveMounted(uuid);
}
}  // namespace

std::shared_ptr<DKApplicationLifecycleHandler> DKApplicationLifecycleHandler::create(Collaborators collaborators)
{
    return std::shared_ptr<DKApplicationLifecycleHandler>(new DKApplicationLifecycleHandler(std::move(collaborators)));
}

DKApplicationLifecycleHandler::DKApplicationLifecycleHandler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

// Queues the completion rather than calling it in place, so callers get it on the callback queue
// even when there was nothing to do. An empty completion is skipped.
void DKApplicationLifecycleHandler::complete(const Completion& completion) const
{
    if (completion)
        m_collaborators.callbackQueue->async(completion);
}

// Saves each loaded drive with its stored token and runs the completion once, after every save has
// reported. With no drives loaded the group is empty and the completion is queued straight away.
void DKApplicationLifecycleHandler::synchronizeDrives(Completion completion)
{
    auto group = DispatchGroup::create();
    auto& service = m_collaborators.drivesService;
    for (const auto& [uuid, drive] : service->loadedDrives()) {
        auto token = service->readTokenForDrive(*drive);
        // A drive without a stored token is still saved, with a null token.
        std::shared_ptr<Token> sharedToken = token ? std::make_shared<Token>(*token) : nullptr;
        // Entered before the save starts, since its callback could arrive at once and a leave must
        // not come ahead of its enter. Both callbacks leave the group, so a failed save does not
        // hold back the completion.
        group->enter();
        service->saveDrive(
            drive, sharedToken,
            [group, drive] {
                logger()->debug("Drive synchronized with DS", {{"driveId", drive->driveUUID}, {"driveName", drive->driveName}});
                group->leave();
            },
            [group, drive](const Error& error) {
                logger()->error("Unable to synchronize drive with DS",
                                {{"driveId", drive->driveUUID}, {"driveName", drive->driveName}, {"error", error.message}});
                group->leave();
            });
    }
    group->notify(m_collaborators.callbackQueue, [completion] {
        if (completion)
            completion();
    });
}

// Connects in two stages: one drive alone, then the rest together, and only if the first
// succeeded. With drives A, B and C, a failure of A means B and C are not tried; after a success
// both are started without waiting for each other. The completion is queued on each path,
// including when no drive qualifies, and carries no result.
void DKApplicationLifecycleHandler::reconnectDrives(Completion completion)
{
    std::shared_ptr<Drive> first;
    std::vector<std::shared_ptr<Drive>> rest;
    // An unset check counts as available. When the answer is false every drive is skipped and the
    // method ends in the branch for no drives.
    const bool mountingAvailable = !m_collaborators.mountingAvailable || m_collaborators.mountingAvailable();
    for (const auto& [uuid, drive] : m_collaborators.drivesService->loadedDrives()) {
        if (!mountingAvailable || !m_collaborators.userDrivesPreferences->shouldReconnect(*drive))
            continue;
        // A drive connecting already (one the user added while the application was starting) is left to
        // that connect: a second one would replace it and fail the addition.
        if (isMounted(*m_collaborators.drivesService, uuid, *drive) || m_collaborators.drivesConnector->isConnecting(drive->driveID()))
            continue;
        if (!first)
            first = drive;
        else
            rest.push_back(drive);
    }
    if (!first) {
        logger()->debug("Reconnect drives - No drives were reconnected.", {});
        complete(completion);
        return;
    }
    logger()->debug("Reconnect drives - Trying to reconnect first drive", {{"driveID", first->driveUUID}, {"driveName", first->driveName}});
    // Keeps the handler alive until the connector reports, as the callback still needs its
    // collaborators. This requires the shared_ptr ownership that create sets up.
    auto self = shared_from_this();
    m_collaborators.drivesConnector->connect(first, [self, first, rest, completion](bool success, std::shared_ptr<Drive>,
                                                                                    std::optional<Error> error) {
        if (!success) {
            logger()->error("Reconnect drives - Reconnecting first drive failed",
                            {{"error", message(error)}, {"driveID", first->driveUUID}, {"driveName", first->driveName}});
            self->complete(completion);
            return;
        }
        logger()->debug("Reconnect drives - First drive reconnection successful",
                        {{"driveID", first->driveUUID}, {"driveName", first->driveName}});
        auto group = DispatchGroup::create();
        for (const auto& drive : rest) {
            logger()->debug("Reconnect drives - Trying to reconnect drive.", {{"driveID", drive->driveUUID}, {"driveName", drive->driveName}});
            group->enter();
            self->m_collaborators.drivesConnector->connect(drive, [group, drive](bool success, std::shared_ptr<Drive>,
                                                                                 std::optional<Error> error) {
                if (success)
                    logger()->info("Reconnect drives - Drive reconnected", {{"driveID", drive->driveUUID}, {"driveName", drive->driveName}});
                else
                    logger()->error("Reconnect drives - Drive not reconnected",
                                    {{"driveID", drive->driveUUID}, {"driveName", drive->driveName}, {"error", message(error)}});
                // A failed drive leaves the group like a connected one, so the completion means
                // that the attempts are over, not that they worked.
                group->leave();
            });
        }
        // Registered after the loop has entered the group for every drive; any earlier, it could
        // fire while the group was still empty. With no further drives it fires straight away.
        group->notify(self->m_collaborators.callbackQueue, [completion] {
            if (completion)
                completion();
        });
    });
}

// Asks for a forced disconnect of every loaded drive without checking whether it is mounted. There
// is no group and no completion, so the outcome reaches only the log and a caller cannot wait for
// it here.
void DKApplicationLifecycleHandler::forceUnmountDrives()
{
    for (const auto& [uuid, drive] : m_collaborators.drivesService->loadedDrives()) {
        m_collaborators.drivesConnector->forceDisconnect(drive, [name = drive->driveName](bool success, std::shared_ptr<Drive>,
                                                                                          std::optional<Error> error) {
            if (success)
                logger()->info("Force unmount - Drive disconnected", {{"drive", name}});
            else
                logger()->error("Force unmount - Drive not disconnected", {{"drive", name}, {"error", message(error)}});
        });
    }
}

// Disconnects the mounted drives and runs the completion once each has reported. Failures are
// logged and count as reports, so a drive that refuses to disconnect does not stop a quit. With
// nothing mounted the completion is queued straight away.
void DKApplicationLifecycleHandler::unmountAllDrives(Completion completion)
{
    auto group = DispatchGroup::create();
    for (const auto& [uuid, drive] : m_collaborators.drivesService->loadedDrives()) {
        if (!isMounted(*m_collaborators.drivesService, uuid, *drive))
            continue;
        group->enter();
        m_collaborators.drivesConnector->disconnect(
            drive, true, true, [group, name = drive->driveName](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
                if (success)
                    logger()->info("Quitting - Drive disconnected", {{"drive", name}});
                else
                    logger()->error("Quitting - Drive not disconnected", {{"drive", name}, {"error", message(error)}});
                group->leave();
            });
    }
    group->notify(m_collaborators.callbackQueue, [completion] {
        if (completion)
            completion();
    });
}

// The number of entries picks the alert. An empty map gives the plain question, {"A": 3} names the
// drive with its 3 files, and {"A": 3, "B": 2} gives only the total of 5. Entries are expected to
// have counts above zero, as quitApplication builds them.
MessageProvider DKApplicationLifecycleHandler::quitAlert(const std::map<std::string, std::uint64_t>& unsyncedFilesByDrive)
{
    const OVAlertsFactory factory;
    if (unsyncedFilesByDrive.empty())
        return factory.quitAlert();
    if (unsyncedFilesByDrive.size() == 1) {
        const auto& [name, count] = *unsyncedFilesByDrive.begin();
        return factory.quitAlertWithPendingUploads(count, name);
    }
    std::uint64_t total = 0;
    for (const auto& entry : unsyncedFilesByDrive)
        total += entry.second;
    return factory.quitAlertWithMultipleDrivesWithPendingUploads(total);
}

// Answers the application's pending request to terminate through
// replyToApplicationShouldTerminate: false when the user does not confirm, true once the drives
// have been dealt with. Powering off skips the question, and so does a quit with no drive mounted.
void DKApplicationLifecycleHandler::quitApplication(bool isPoweringOff)
{
    if (!isPoweringOff && m_collaborators.drivesService->isAnyDriveMounted()) {
        std::map<std::string, std::uint64_t> unsynced;
        for (const auto& [uuid, drive] : m_collaborators.drivesService->loadedDrives()) {
            if (!isMounted(*m_collaborators.drivesService, uuid, *drive))
                continue;
            // Without a status service the count is 0 for every drive, and the user gets the plain
            // question.
            auto count = m_collaborators.syncStatusService ? m_collaborators.syncStatusService->numberOfUnsyncedFiles(drive->driveUUID) : 0;
            // Drives with nothing waiting stay out of the map, because its size picks the alert
            // and a zero entry would turn the single-drive text into the one for several. The key
            // is the name, so two drives of the same name share an entry: 2 and 3 files become 5.
            if (count > 0)
                unsynced[drive->driveName] += count;
        }
        auto self = shared_from_this();
        m_collaborators.alertDisplay->present(quitAlert(unsynced), [self](int response) {
            // Only the quit button quits: cancelled, or closed without an answer, the application runs on.
            if (response == MessageProvider::kFirstButtonResponse)
                self->unmountAllAndTerminate();
            else
                self->m_collaborators.application->replyToApplicationShouldTerminate(false);
        });
        return;
    }
    // Reached with no drive mounted as well, so that the services are stopped and the reply is
    // sent on that path too.
    unmountAllAndTerminate();
}

// The order matters: drives first, then uploads and analytics, and the reply last, because the
// application may exit as soon as it is told true. Either service may be absent. The captured self
// keeps the handler alive until the last disconnect has reported.
void DKApplicationLifecycleHandler::unmountAllAndTerminate()
{
    auto self = shared_from_this();
    unmountAllDrives([self] {
        if (self->m_collaborators.uploadService)
            self->m_collaborators.uploadService->stop();
        if (self->m_collaborators.analytics)
            self->m_collaborators.analytics->stop();
        self->m_collaborators.application->replyToApplicationShouldTerminate(true);
    });
}

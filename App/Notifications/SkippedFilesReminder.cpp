#include "App/Notifications/SkippedFilesReminder.h"

#include "App/Notifications/UserNotificationCenter.h"
#include "Common/Logger/Logger.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"

void SkippedFilesReminder::schedule(DispatchQueuePtr queue, SkippedFilesCount count, Post post, std::chrono::milliseconds delay)
{
    if (!queue)
        return;
    queue->after(delay, [count = std::move(count), post = std::move(post)] {
        auto skipped = count ? count() : std::nullopt;
        if (!skipped)
            return;
        Logger::sharedLogger()->info("Skipped files at start-up", {{"count", *skipped}});
        if (*skipped > 0 && post)
            post(UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(static_cast<std::size_t>(*skipped)));
    });
}

void SkippedFilesReminder::scheduleWithSyncStatusService(std::weak_ptr<DKSyncStatusService> statusService,
                                                         std::shared_ptr<UserNotificationCenter> notificationCenter)
{
    schedule(
        DispatchQueue::main(),
        [statusService = std::move(statusService)]() -> std::optional<std::int64_t> {
            auto service = statusService.lock();
            if (!service)
                return std::nullopt;
            return service->numberOfSkippedFiles();
        },
        [notificationCenter = std::move(notificationCenter)](const UserNotification& notification) {
            if (notificationCenter)
                notificationCenter->scheduleNotification(notification);
        });
}

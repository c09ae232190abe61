#include "App/Notifications/SkippedFilesReminder.h"

#include "Common/Logger/Logger.h"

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

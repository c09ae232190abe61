// The skipped-files reminder: a while after the drives reconnected at start-up (so the first reports have
// come in), the skipped files of every drive are counted on the given queue and, when there are any, the
// user is told how many could not sync.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "App/Notifications/UserNotification.h"
#include "Platform/Dispatch/DispatchQueue.h"

class DKSyncStatusService;
class UserNotificationCenter;

// Stateless.
class SkippedFilesReminder {
public:
    static constexpr auto kDelay = std::chrono::seconds(5);

    // The skipped files of every drive now; none when the counting service is gone.
    using SkippedFilesCount = std::function<std::optional<std::int64_t>()>;
    using Post = std::function<void(const UserNotification&)>;

    // After `delay`, on `queue`: counts, and posts the reminder above zero.
    static void schedule(DispatchQueuePtr queue, SkippedFilesCount count, Post post, std::chrono::milliseconds delay = kDelay);
    // The application's reminder, on the main queue: the sync-status service counts (nothing when it is
    // gone by then) and the notification centre posts (may be null: nothing is posted).
    static void scheduleWithSyncStatusService(std::weak_ptr<DKSyncStatusService> statusService,
                                              std::shared_ptr<UserNotificationCenter> notificationCenter);
};

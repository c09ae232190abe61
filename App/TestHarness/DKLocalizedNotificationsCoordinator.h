// Paces the test harness's notification walk: each notification is posted a fixed time after the walk
// starts or after the previous one was answered (clicked or closed), so that a test sees them one at a
// time; without an answer the walk waits. After the last one nothing more happens.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "App/Notifications/UserNotification.h"

// Queue: main (start, didReceiveResponse and the scheduled posts). Owner: the application's user
// interface in test mode.
class DKLocalizedNotificationsCoordinator : public std::enable_shared_from_this<DKLocalizedNotificationsCoordinator> {
public:
    static constexpr std::chrono::milliseconds kDelay{2000};  // before each notification
    using Post = std::function<void(const UserNotification&)>;
    // Runs the block after the delay on the main queue.
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    static std::shared_ptr<DKLocalizedNotificationsCoordinator> create(std::vector<UserNotification> notifications, Post post,
                                                                       Scheduler scheduler);

    // From the first notification again.
    void start();
    // The notification last posted was answered: the next one follows after the delay.
    void didReceiveResponse();
    // The index of the next notification to post.
    std::size_t nextIndex() const { return m_next; }
    std::size_t count() const { return m_notifications.size(); }

private:
    DKLocalizedNotificationsCoordinator(std::vector<UserNotification> notifications, Post post, Scheduler scheduler);
    void requestNext();

    // Set once in the constructor.
    const std::vector<UserNotification> m_notifications;
    const Post m_post;
    const Scheduler m_scheduler;
    // Main queue only.
    std::size_t m_next = 0;
    std::size_t m_generation = 0;  // a restart drops the posts scheduled before it
};

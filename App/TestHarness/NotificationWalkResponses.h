// The test harness's notification walk goes on when the user answers a notification: a click or the
// notification closed (dismissed or expired) asks the coordinator for the next one, on the main queue.
#pragma once

#include <memory>

#include "App/Notifications/UserNotificationCenterDelegate.h"
#include "App/TestHarness/DKLocalizedNotificationsCoordinator.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: called on the notification centre's reader thread; the coordinator is reached on the
// main queue only.
class NotificationWalkResponses final : public UserNotificationCenterDelegate {
public:
    explicit NotificationWalkResponses(std::weak_ptr<DKLocalizedNotificationsCoordinator> coordinator)
        : m_coordinator(std::move(coordinator))
    {
    }
    void userNotificationCenterDidReceiveNotification(UserNotificationCenter&, const UserNotification&,
                                                      std::function<void()> completion) override
    {
        answered();
        if (completion)
            completion();
    }
    void userNotificationCenterDidCloseNotification(UserNotificationCenter&, const UserNotification&) override { answered(); }

private:
    void answered()
    {
        DispatchQueue::main()->async([coordinator = m_coordinator] {
            if (auto walk = coordinator.lock())
                walk->didReceiveResponse();
        });
    }

    // Set once in the constructor.
    const std::weak_ptr<DKLocalizedNotificationsCoordinator> m_coordinator;
};

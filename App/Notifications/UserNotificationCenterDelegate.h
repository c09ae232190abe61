// Who is told when the user clicks one of the application's notifications (the application delegate), and,
// if it wants to know, when the service closes one.
#pragma once

#include <functional>

#include "App/Notifications/UserNotification.h"

class UserNotificationCenter;

// Interface. Called on the queue on which the centre received the click.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // The completion must be called once, when the click has been handled.
    virtual void userNotificationCenterDidReceiveNotification(UserNotificationCenter& center,
                                                              const UserNotification& notification,
                                                              std::function<void()> completion) = 0;
    // The service closed a notification this centre posted, without a click (dismissed or expired).
    // Most delegates need not know.
    virtual void userNotificationCenterDidCloseNotification(UserNotificationCenter& center, const UserNotification& notification)
    {
        (void)center;
        (void)notification;
    }
};

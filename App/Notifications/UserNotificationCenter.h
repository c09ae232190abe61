// Shows notifications to the user through the desktop's notification service (the freedesktop
// "org.freedesktop.Notifications" interface on the session bus). Without a session bus or a notification
// service nothing is shown and the failure is logged; scheduling never fails the caller.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "App/Notifications/UserNotification.h"
#include "App/Notifications/UserNotificationCenterDelegate.h"

struct sd_bus;

// The process's one instance (sharedInstance). Thread-safe: all methods (m_mutex guards the bus
// connection; each call waits at most kCallTimeout for the service).
class UserNotificationCenter {
public:
    static constexpr const char* kApplicationName = "OrvaneConnect";
    static constexpr auto kCallTimeout = std::chrono::seconds(2);  // a hung service must not hold callers

    static std::shared_ptr<UserNotificationCenter> sharedInstance();
    UserNotificationCenter();
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // Posts the notification now; true when the service accepted it.
    bool scheduleNotification(const UserNotification& notification);

    // The delegate told of clicks (held weakly).
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
    std::shared_ptr<UserNotificationCenterDelegate> delegate() const;
    // The user clicked the notification: the delegate handles it on the calling queue; the completion runs
    // once, also when there is no delegate.
    void didReceiveNotificationResponse(const UserNotification& notification, std::function<void()> completion);

private:
    sd_bus* busLocked();

    // Guarded by m_mutex.
    std::mutex m_mutex;
    sd_bus* m_bus = nullptr;
    bool m_busUnavailable = false;
    // Guarded by m_delegateMutex (never held while the delegate runs).
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<UserNotificationCenterDelegate> m_delegate;
};

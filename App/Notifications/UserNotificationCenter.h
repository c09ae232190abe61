// Shows notifications to the user through the desktop's notification service (the freedesktop
// "org.freedesktop.Notifications" interface on the session bus) and passes a click on one, and its
// closing, to the delegate. A notification that carries user information is posted with the "default" action, so the
// service reports a click as "ActionInvoked"; the centre remembers the notifications it posted until the
// service closes them (at most kMaximumRemembered). Without a session bus or a notification service
// nothing is shown and the failure is logged; scheduling never fails the caller.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "App/Notifications/UserNotification.h"
#include "App/Notifications/UserNotificationCenterDelegate.h"

struct sd_bus;
struct sd_bus_slot;
struct sd_bus_message;

// The process's one instance (sharedInstance). Thread-safe: all methods. m_mutex guards the bus
// connection and the posted notifications; it is never held while waiting for the service: a post sends
// its call and waits (at most kCallTimeout) on m_answered, and the bus reader thread reads the answer, the
// signals and the time-outs off the bus under the mutex, never while it calls the delegate. Clicks reach
// the delegate on the reader thread.
class UserNotificationCenter {
public:
    static constexpr const char* kApplicationName = "OrvaneConnect";
    static constexpr auto kCallTimeout = std::chrono::seconds(2);  // a hung service must not hold callers
    static constexpr const char* kDefaultAction = "default";
    static constexpr std::size_t kMaximumRemembered = 200;         // notifications the service never closed

    static std::shared_ptr<UserNotificationCenter> sharedInstance();
    UserNotificationCenter();
    // Stops the reader (bounded by its poll interval) and closes the bus.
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
    // The service closed the notification (the user dismissed it, or it expired): the delegate is told.
    void didCloseNotification(const UserNotification& notification);

private:
    // The bus callbacks (in the .cpp file) reach signalReceivedLocked.
    friend struct UserNotificationCenterBusCallbacks;
    friend struct UserNotificationCenterReplies;
    sd_bus* busLocked();
    void readBus();
    void signalReceivedLocked(sd_bus_message* message);
    struct PendingNotify;
    void notifyAnsweredLocked(sd_bus_message* reply, PendingNotify& pending);
    void wakeReader();

    // Set once in the constructor.
    const int m_wakeDescriptor;  // an eventfd: wakes the reader after a call read the bus, and at the end
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_answered;  // a Notify call was answered
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_actionSlot = nullptr;
    sd_bus_slot* m_closedSlot = nullptr;
    bool m_busUnavailable = false;
    struct Posted {
        UserNotification notification;
        bool clickable = false;  // posted with the default action
    };
    std::map<std::uint32_t, Posted> m_posted;  // by the service's id
    std::vector<UserNotification> m_clicked;             // read from the bus, not yet handed on
    std::vector<UserNotification> m_closed;              // closed by the service, not yet handed on
    // The reader; started with the bus.
    std::atomic<bool> m_stopReader{false};
    std::thread m_reader;
    // Guarded by m_delegateMutex (never held while the delegate runs).
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<UserNotificationCenterDelegate> m_delegate;
};

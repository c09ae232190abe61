#include "App/Notifications/UserNotificationCenter.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include "Common/Logger/Logger.h"

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kDefaultExpiration = -1;  // the service decides
constexpr int kReaderPollMilliseconds = 1000;  // the longest the reader sleeps between looks at the stop flag
constexpr const char* kOpenActionLabel = "Open";
}  // namespace

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::sharedInstance()
{
    static auto instance = std::make_shared<UserNotificationCenter>();
    return instance;
}

UserNotificationCenter::UserNotificationCenter() : m_wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

UserNotificationCenter::~UserNotificationCenter()
{
    m_stopReader = true;
    wakeReader();
    if (m_reader.joinable())
        m_reader.join();
    sd_bus_slot_unref(m_actionSlot);
    sd_bus_slot_unref(m_closedSlot);
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
}

struct UserNotificationCenterBusCallbacks {
    static int onSignal(sd_bus_message* message, void* userData, sd_bus_error*)
    {
        // Runs inside sd_bus_process, which the reader calls with m_mutex held.
        static_cast<UserNotificationCenter*>(userData)->signalReceivedLocked(message);
        return 0;
    }
};

void UserNotificationCenter::signalReceivedLocked(sd_bus_message* message)
{
    std::uint32_t id = 0;
    if (sd_bus_message_is_signal(message, kInterface, "ActionInvoked")) {
        const char* action = nullptr;
        if (sd_bus_message_read(message, "us", &id, &action) < 0 || !action)
            return;
        auto posted = m_posted.find(id);
        // Only a notification posted with the default action can be clicked.
        if (posted != m_posted.end() && posted->second.clickable && std::string_view(action) == kDefaultAction)
            m_clicked.push_back(posted->second.notification);
    } else if (sd_bus_message_is_signal(message, kInterface, "NotificationClosed")) {
        std::uint32_t reason = 0;
        if (sd_bus_message_read(message, "uu", &id, &reason) >= 0)
            if (auto posted = m_posted.find(id); posted != m_posted.end()) {
                m_closed.push_back(posted->second.notification);
                m_posted.erase(posted);
            }
    }
}

sd_bus* UserNotificationCenter::busLocked()
{
    if (m_bus || m_busUnavailable)
        return m_bus;
    int result = sd_bus_open_user(&m_bus);
    if (result < 0) {
        m_bus = nullptr;
        m_busUnavailable = true;
        Logger::sharedLogger()->error("User notifications unavailable: no session bus", {{"error", -result}});
        return nullptr;
    }
    sd_bus_set_method_call_timeout(m_bus, std::chrono::duration_cast<std::chrono::microseconds>(kCallTimeout).count());
    // The service may send its signals to us alone or to everybody; any sender is read, and only ids this
    // centre posted count.
    auto handler = &UserNotificationCenterBusCallbacks::onSignal;
    if (sd_bus_match_signal(m_bus, &m_actionSlot, nullptr, kPath, kInterface, "ActionInvoked", handler, this) < 0 ||
        sd_bus_match_signal(m_bus, &m_closedSlot, nullptr, kPath, kInterface, "NotificationClosed", handler, this) < 0)
        Logger::sharedLogger()->error("Notification clicks unavailable: cannot follow the notification service");
    // The reader also reads the answers of Notify calls.
    if (m_wakeDescriptor >= 0)
        m_reader = std::thread([this] { readBus(); });
    return m_bus;
}

void UserNotificationCenter::readBus()
{
    while (!m_stopReader) {
        std::vector<UserNotification> clicked;
        std::vector<UserNotification> closed;
        pollfd descriptors[2] = {{-1, 0, 0}, {m_wakeDescriptor, POLLIN, 0}};
        int pollMilliseconds = kReaderPollMilliseconds;
        {
            std::lock_guard lock(m_mutex);
            while (sd_bus_process(m_bus, nullptr) > 0) {
            }
            clicked.swap(m_clicked);
            closed.swap(m_closed);
            descriptors[0].fd = sd_bus_get_fd(m_bus);
            int events = sd_bus_get_events(m_bus);
            descriptors[0].events = static_cast<short>(events > 0 ? events : POLLIN);
            // A call's time-out is due within the usual pause: wake for it.
            std::uint64_t dueAt = 0;
            if (sd_bus_get_timeout(m_bus, &dueAt) > 0 && dueAt != UINT64_MAX) {
                timespec now{};
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                const std::uint64_t nowMicroseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
                const std::uint64_t left = dueAt > nowMicroseconds ? (dueAt - nowMicroseconds + 999) / 1000 : 0;
                pollMilliseconds = static_cast<int>(std::min<std::uint64_t>(left, kReaderPollMilliseconds));
            }
        }
        for (const auto& notification : clicked)
            didReceiveNotificationResponse(notification, {});
        for (const auto& notification : closed)
            didCloseNotification(notification);
        if (!clicked.empty() || !closed.empty())
            continue;
        if (::poll(descriptors, 2, pollMilliseconds) > 0 && (descriptors[1].revents & POLLIN)) {
            std::uint64_t count = 0;
            (void)::read(m_wakeDescriptor, &count, sizeof(count));
        }
    }
}

// One Notify call in flight: the reader thread answers it (under the centre's mutex) and the poster waits
// for that answer without holding the mutex.
struct UserNotificationCenter::PendingNotify {
    UserNotification notification;
    bool clickable = false;
    bool answered = false;
    bool delivered = false;
    std::string failure;
};

struct UserNotificationCenterReplies {
    struct Context {
        UserNotificationCenter* center;
        std::shared_ptr<UserNotificationCenter::PendingNotify> pending;
    };
    static int onReply(sd_bus_message* reply, void* userData, sd_bus_error*)
    {
        // Runs inside sd_bus_process, which the reader calls with m_mutex held.
        auto* context = static_cast<Context*>(userData);
        context->center->notifyAnsweredLocked(reply, *context->pending);
        return 0;
    }
    static void destroy(void* userData) { delete static_cast<Context*>(userData); }
};

void UserNotificationCenter::notifyAnsweredLocked(sd_bus_message* reply, PendingNotify& pending)
{
    std::uint32_t id = 0;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        pending.failure = error->message ? error->message : (error->name ? error->name : "error reply");
    } else {
        pending.delivered = true;
        // Every posted notification is remembered: a click needs it, and so does telling of its closing.
        if (sd_bus_message_read(reply, "u", &id) >= 0) {
            if (m_posted.size() >= kMaximumRemembered)
                m_posted.erase(m_posted.begin());  // the oldest id
            m_posted[id] = {pending.notification, pending.clickable};
        }
    }
    pending.answered = true;
    m_answered.notify_all();
}

bool UserNotificationCenter::scheduleNotification(const UserNotification& notification)
{
    auto pending = std::make_shared<PendingNotify>();
    pending->notification = notification;
    pending->clickable = notification.userInfo.is_object() && !notification.userInfo.empty();
    std::unique_lock lock(m_mutex);
    sd_bus* bus = busLocked();
    if (!bus)
        return false;
    sd_bus_message* call = nullptr;
    int result = sd_bus_message_new_method_call(bus, &call, kService, kPath, kInterface, "Notify");
    if (result >= 0)
        result = sd_bus_message_append(call, "susss", kApplicationName, 0u, "", notification.title.c_str(),
                                       notification.body.c_str());
    if (result >= 0) {
        // A notification with user information can be clicked: the "default" action.
        if (pending->clickable)
            result = sd_bus_message_append(call, "as", 2, kDefaultAction, kOpenActionLabel);
        else
            result = sd_bus_message_append_strv(call, nullptr);
    }
    if (result >= 0)
        result = sd_bus_message_open_container(call, 'a', "{sv}");
    if (result >= 0)
        result = sd_bus_message_close_container(call);
    if (result >= 0)
        result = sd_bus_message_append(call, "i", kDefaultExpiration);
    if (result >= 0 && m_reader.joinable()) {
        // Sent without waiting: the reader thread reads the answer (or sd-bus's time-out) off the bus, so
        // neither the reader nor other posters wait behind a slow service.
        sd_bus_slot* slot = nullptr;
        auto* context = new UserNotificationCenterReplies::Context{this, pending};
        result = sd_bus_call_async(bus, &slot, call, &UserNotificationCenterReplies::onReply, context,
                                   std::chrono::duration_cast<std::chrono::microseconds>(kCallTimeout).count());
        if (result >= 0) {
            sd_bus_slot_set_destroy_callback(slot, &UserNotificationCenterReplies::destroy);
            sd_bus_slot_set_floating(slot, 1);
            sd_bus_slot_unref(slot);
        } else {
            delete context;
        }
        sd_bus_message_unref(call);
        if (result >= 0) {
            wakeReader();
            // sd-bus answers a time-out itself; the margin only covers a reader that stopped.
            m_answered.wait_for(lock, kCallTimeout + std::chrono::seconds(1), [&] { return pending->answered; });
            if (!pending->answered)
                pending->failure = "no answer";
        }
    } else if (result >= 0) {
        // Without a reader thread (no wake descriptor or no signal match) the call is made here.
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        result = sd_bus_call(bus, call, 0, &error, &reply);
        if (result >= 0)
            notifyAnsweredLocked(reply, *pending);
        else
            pending->failure = error.message ? error.message : std::to_string(-result);
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
    } else {
        sd_bus_message_unref(call);
    }
    if (result < 0 && pending->failure.empty())
        pending->failure = std::to_string(-result);
    if (!pending->delivered)
        Logger::sharedLogger()->error("User notification not shown", {{"error", pending->failure}});
    lock.unlock();
    // The call may have read signals off the bus: let the reader look at them.
    wakeReader();
    return pending->delivered;
}

void UserNotificationCenter::wakeReader()
{
    if (m_wakeDescriptor >= 0) {
        std::uint64_t one = 1;
        (void)::write(m_wakeDescriptor, &one, sizeof(one));
    }
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_delegate.lock();
}

void UserNotificationCenter::didCloseNotification(const UserNotification& notification)
{
    if (auto target = delegate())
        target->userNotificationCenterDidCloseNotification(*this, notification);
}

void UserNotificationCenter::didReceiveNotificationResponse(const UserNotification& notification, std::function<void()> completion)
{
    if (auto target = delegate()) {
        target->userNotificationCenterDidReceiveNotification(*this, notification, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

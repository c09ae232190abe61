#include "App/Notifications/UserNotificationCenter.h"

#include <systemd/sd-bus.h>

#include "Common/Logger/Logger.h"

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kDefaultExpiration = -1;  // the service decides
}  // namespace

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::sharedInstance()
{
    static auto instance = std::make_shared<UserNotificationCenter>();
    return instance;
}

UserNotificationCenter::UserNotificationCenter() = default;

UserNotificationCenter::~UserNotificationCenter()
{
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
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
    return m_bus;
}

bool UserNotificationCenter::scheduleNotification(const UserNotification& notification)
{
    std::lock_guard lock(m_mutex);
    sd_bus* bus = busLocked();
    if (!bus)
        return false;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int result = sd_bus_message_new_method_call(bus, &call, kService, kPath, kInterface, "Notify");
    if (result >= 0)
        result = sd_bus_message_append(call, "susss", kApplicationName, 0u, "", notification.title.c_str(),
                                       notification.body.c_str());
    if (result >= 0)
        result = sd_bus_message_append_strv(call, nullptr);  // no actions
    if (result >= 0)
        result = sd_bus_message_open_container(call, 'a', "{sv}");
    if (result >= 0)
        result = sd_bus_message_close_container(call);
    if (result >= 0)
        result = sd_bus_message_append(call, "i", kDefaultExpiration);
    if (result >= 0)
        result = sd_bus_call(bus, call, 0, &error, &reply);
    bool delivered = result >= 0;
    if (!delivered) {
        Logger::sharedLogger()->error("User notification not shown",
                                      {{"error", error.message ? error.message : std::to_string(-result)}});
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return delivered;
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

void UserNotificationCenter::didReceiveNotificationResponse(const UserNotification& notification, std::function<void()> completion)
{
    if (auto target = delegate()) {
        target->userNotificationCenterDidReceiveNotification(*this, notification, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

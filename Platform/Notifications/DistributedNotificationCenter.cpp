#include "Platform/Notifications/DistributedNotificationCenter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <systemd/sd-bus.h>

namespace {

void reportNoSessionBusOnce(int error)
{
    static std::once_flag once;
    std::call_once(once, [error] {
        std::fprintf(stderr, "Distributed notifications are off: no D-Bus session bus (%s).\n",
                     std::strerror(-error));
    });
}

}  // namespace

struct DistributedNotificationSignalTrampoline {
    static int handle(sd_bus_message* message, void* userData, sd_bus_error*)
    {
        static_cast<DistributedNotificationCenter*>(userData)->onSignal(message);
        return 0;
    }
};

std::shared_ptr<DistributedNotificationCenter> DistributedNotificationCenter::defaultCenter()
{
    static Mutex mutex;
    static std::shared_ptr<DistributedNotificationCenter> center GUARDED_BY(mutex);
    MutexLock lock(mutex);
    if (!center)
        center = create();
    return center;
}

std::shared_ptr<DistributedNotificationCenter> DistributedNotificationCenter::create()
{
    return std::shared_ptr<DistributedNotificationCenter>(new DistributedNotificationCenter());
}

DistributedNotificationCenter::DistributedNotificationCenter()
{
    int result = sd_bus_open_user(&m_sendBus);
    if (result >= 0)
        result = sd_bus_open_user(&m_receiveBus);
    if (result >= 0)
        result = sd_bus_match_signal(m_receiveBus, &m_matchSlot, nullptr, kObjectPath, kInterface, kMember,
                                     &DistributedNotificationSignalTrampoline::handle, this);
    if (result >= 0) {
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            result = -errno;
    }
    if (result < 0) {
        reportNoSessionBusOnce(result);
        m_matchSlot = sd_bus_slot_unref(m_matchSlot);
        m_receiveBus = sd_bus_flush_close_unref(m_receiveBus);
        m_sendBus = sd_bus_flush_close_unref(m_sendBus);
        return;
    }
    m_reader = std::thread([this] { readerLoop(); });
}

DistributedNotificationCenter::~DistributedNotificationCenter()
{
    m_stopping = true;
    if (m_wakeFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof(one));
    }
    if (m_reader.joinable())
        m_reader.join();
    sd_bus_slot_unref(m_matchSlot);
    sd_bus_flush_close_unref(m_receiveBus);
    sd_bus_flush_close_unref(m_sendBus);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void DistributedNotificationCenter::postNotificationName(const std::string& name, const nlohmann::json& userInfo)
{
    MutexLock lock(m_sendMutex);
    if (!m_sendBus)
        return;
    std::string payload = userInfo.is_null() ? std::string() : userInfo.dump(-1, ' ', false,
                                                                             nlohmann::json::error_handler_t::replace);
    int result = sd_bus_emit_signal(m_sendBus, kObjectPath, kInterface, kMember, "ss", name.c_str(), payload.c_str());
    if (result >= 0)
        sd_bus_flush(m_sendBus);
    else
        std::fprintf(stderr, "Distributed notification %s could not be sent: %s\n", name.c_str(),
                     std::strerror(-result));
}

DistributedNotificationCenter::ObserverId DistributedNotificationCenter::addObserver(std::string name,
                                                                                     DispatchQueuePtr queue,
                                                                                     Callback callback)
{
    MutexLock lock(m_observersMutex);
    ObserverId id = m_nextObserverId++;
    m_observers.emplace(id, Observer{std::move(name), std::move(queue), std::move(callback)});
    return id;
}

void DistributedNotificationCenter::removeObserver(ObserverId observer)
{
    MutexLock lock(m_observersMutex);
    m_observers.erase(observer);
}

void DistributedNotificationCenter::onSignal(sd_bus_message* message)
{
    const char* name = nullptr;
    const char* payload = nullptr;
    if (sd_bus_message_read(message, "ss", &name, &payload) < 0 || !name)
        return;
    nlohmann::json userInfo;
    if (payload && *payload) {
        userInfo = nlohmann::json::parse(payload, nullptr, false);
        if (userInfo.is_discarded())
            userInfo = nullptr;
    }
    deliver(name, userInfo);
}

void DistributedNotificationCenter::deliver(const std::string& name, const nlohmann::json& userInfo)
{
    std::vector<Observer> targets;
    {
        MutexLock lock(m_observersMutex);
        for (const auto& [id, observer] : m_observers)
            if (observer.name == name)
                targets.push_back(observer);
    }
    for (auto& target : targets) {
        auto callback = target.callback;
        if (target.queue)
            target.queue->async([callback, name, userInfo] { callback(name, userInfo); });
        else
            callback(name, userInfo);
    }
}

void DistributedNotificationCenter::readerLoop()
{
    while (!m_stopping.load()) {
        int processed;
        while ((processed = sd_bus_process(m_receiveBus, nullptr)) > 0) {
            if (m_stopping.load())
                return;
        }
        if (processed < 0)
            return;  // the connection is gone
        pollfd fds[2] = {{sd_bus_get_fd(m_receiveBus), static_cast<short>(sd_bus_get_events(m_receiveBus)), 0},
                         {m_wakeFd, POLLIN, 0}};
        int timeout = -1;
        uint64_t deadline = 0;
        if (sd_bus_get_timeout(m_receiveBus, &deadline) >= 0 && deadline != UINT64_MAX) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            uint64_t nowUsec = uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
            timeout = deadline > nowUsec ? int((deadline - nowUsec + 999) / 1000) : 0;
        }
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            return;
    }
}

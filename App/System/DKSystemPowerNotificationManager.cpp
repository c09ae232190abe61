/*
 * Listens for logind signals on its own system-bus connection and forwards them as handler calls
 * on another queue. subscribe() opens the connection, adds one match per signal and starts a
 * reader thread, where the bus calls onSignal and that calls notificationReceived. unsubscribe()
 * joins the thread before it releases anything the thread uses. A non-null m_bus doubles as the
 * subscribed flag.
 */
#include "App/System/DKSystemPowerNotificationManager.h"

#include <cstring>
#include <systemd/sd-bus.h>

#include "Common/Logger/Logger.h"

namespace {
constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindInterface = "org.freedesktop.login1.Manager";
// 200'000 microseconds are 0.2 s: an idle reader looks at the stop flag about that often, which
// bounds the wait for the join.
constexpr std::uint64_t kReaderWaitMicroseconds = 200'000;  // how quickly unsubscribe stops the reader

int onSignal(sd_bus_message* message, void* userData, sd_bus_error*)
{
    // sd-bus stores a "b" value as an int, so a C++ bool here would be written past its end.
    int active = 0;
    if (sd_bus_message_read(message, "b", &active) < 0)
        return 0;
    static_cast<DKSystemPowerNotificationManager*>(userData)->notificationReceived(sd_bus_message_get_member(message),
                                                                                   active != 0);
    return 0;
}

}  // namespace

DKSystemPowerNotificationManager::DKSystemPowerNotificationManager(Handlers handlers, DispatchQueuePtr handlersQueue)
    : m_handlers(std::move(handlers)), m_handlersQueue(std::move(handlersQueue))
{
}

DKSystemPowerNotificationManager::~DKSystemPowerNotificationManager()
{
    unsubscribe();
}

bool DKSystemPowerNotificationManager::subscribe()
{
    if (m_bus)
        return true;
    sd_bus* bus = nullptr;
    int result = sd_bus_open_system(&bus);
    // `this` travels as a raw pointer, so the object must outlive the slots; the destructor's
    // unsubscribe() sees to that.
    if (result >= 0)
        result = sd_bus_match_signal(bus, &m_sleepSlot, kLogindService, kLogindPath, kLogindInterface, "PrepareForSleep",
                                     &onSignal, this);
    if (result >= 0)
        result = sd_bus_match_signal(bus, &m_shutdownSlot, kLogindService, kLogindPath, kLogindInterface,
                                     "PrepareForShutdown", &onSignal, this);
    if (result < 0) {
        // Unref accepts null and returns null, so both fields end up cleared whichever step
        // failed.
        m_sleepSlot = sd_bus_slot_unref(m_sleepSlot);
        m_shutdownSlot = sd_bus_slot_unref(m_shutdownSlot);
        if (bus)
            sd_bus_flush_close_unref(bus);
        Logger::sharedLogger()->error("[POWER] subscription to power notifications failed");
        return false;
    }
    // Set before the thread starts, because readerLoop() uses m_bus at once; the stop flag is
    // cleared so that subscribing again after unsubscribe() works.
    m_bus = bus;
    m_stopReader = false;
    m_reader = std::thread([this] { readerLoop(); });
    return true;
}

void DKSystemPowerNotificationManager::unsubscribe()
{
    if (!m_bus)
        return;
    m_stopReader = true;
    if (m_reader.joinable())
        m_reader.join();
    m_sleepSlot = sd_bus_slot_unref(m_sleepSlot);
    m_shutdownSlot = sd_bus_slot_unref(m_shutdownSlot);
    sd_bus_flush_close_unref(m_bus);
    m_bus = nullptr;
}

void DKSystemPowerNotificationManager::readerLoop()
{
    while (!m_stopReader) {
        int processed = sd_bus_process(m_bus, nullptr);
        if (processed < 0)
            return;  // the bus went away: nothing more arrives
        // A positive result means a message was handled and more may be queued, so the loop waits
        // only at 0.
        if (processed == 0)
            sd_bus_wait(m_bus, kReaderWaitMicroseconds);
    }
}

void DKSystemPowerNotificationManager::notificationReceived(const char* member, bool active)
{
    if (!member)
        return;
    std::function<void()> handler;
    if (std::strcmp(member, "PrepareForSleep") == 0) {
        Logger::sharedLogger()->info(active ? "[POWER] will sleep notification received"
                                            : "[POWER] did awake notification received");
        handler = active ? m_handlers.willSleep : m_handlers.didAwake;
    } else if (std::strcmp(member, "PrepareForShutdown") == 0 && active) {
        Logger::sharedLogger()->info("[POWER] will power off notification received");
        handler = m_handlers.willPowerOff;
    }
    // An unset handler, a false PrepareForShutdown or another member name leaves `handler` empty,
    // and nothing is posted.
    if (handler && m_handlersQueue)
        m_handlersQueue->async(std::move(handler));
}

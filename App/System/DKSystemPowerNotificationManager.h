// Follows the machine's sleep, wake and power-off through logind (org.freedesktop.login1 on the system
// bus): "PrepareForSleep" true is the coming sleep, false the wake; "PrepareForShutdown" true the coming
// power-off. Without a system bus or logind the subscription fails, is logged, and nothing is followed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "Platform/Dispatch/DispatchQueue.h"

struct sd_bus;
struct sd_bus_slot;


// Owner: the application delegate. subscribe()/unsubscribe() on the main queue; a reader thread owns
// the bus while subscribed; the handlers run on the queue given at construction, never on that thread.
class DKSystemPowerNotificationManager {
public:
    struct Handlers {
        std::function<void()> willSleep;
        std::function<void()> didAwake;
        std::function<void()> willPowerOff;
    };

    DKSystemPowerNotificationManager(Handlers handlers, DispatchQueuePtr handlersQueue);
    // Unsubscribes.
    ~DKSystemPowerNotificationManager();

    // False (and logged "[POWER] subscription to power notifications failed") without logind.
    bool subscribe();
    void unsubscribe();
    bool isSubscribed() const { return m_bus != nullptr; }

    // One received logind signal (the reader thread; tests call it directly).
    void notificationReceived(const char* member, bool active);

private:
    void readerLoop();

    // Set once in the constructor.
    const Handlers m_handlers;
    const DispatchQueuePtr m_handlersQueue;
    // Main queue only (the reader thread uses m_bus until it is joined).
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_sleepSlot = nullptr;
    sd_bus_slot* m_shutdownSlot = nullptr;
    std::atomic<bool> m_stopReader{false};
    std::thread m_reader;
};

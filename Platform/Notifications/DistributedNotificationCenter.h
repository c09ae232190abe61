// Notifications between the processes of one user session, carried as D-Bus signals on the session bus:
// a name and a JSON user info. Every center of the session that observes the name receives it, the
// posting process included. Without a session bus the center says so once on standard error and does
// nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

struct sd_bus;
struct sd_bus_slot;
struct sd_bus_message;

// Thread-safe: all methods. Posting uses its own bus connection under m_sendMutex; a reader thread owns
// the receiving connection; the observer table is guarded by m_observersMutex. Callbacks run on the
// queue given with each observer, never under a lock.
class DistributedNotificationCenter {
public:
    using Callback = std::function<void(const std::string& name, const nlohmann::json& userInfo)>;
    using ObserverId = uint64_t;

    static constexpr const char* kObjectPath = "/com/orvane/DistributedNotifications";
    static constexpr const char* kInterface = "com.orvane.DistributedNotifications";
    static constexpr const char* kMember = "Notification";

    // The process's default center (created on first use).
    static std::shared_ptr<DistributedNotificationCenter> defaultCenter();
    // A center with connections of its own.
    static std::shared_ptr<DistributedNotificationCenter> create();
    ~DistributedNotificationCenter();
    DistributedNotificationCenter(const DistributedNotificationCenter&) = delete;
    DistributedNotificationCenter& operator=(const DistributedNotificationCenter&) = delete;

    // Sends the notification to every observer of the session; userInfo null means none.
    void postNotificationName(const std::string& name, const nlohmann::json& userInfo = nullptr);
    // Calls back on `queue` for every notification with that name, posted after this call returns.
    ObserverId addObserver(std::string name, DispatchQueuePtr queue, Callback callback);
    void removeObserver(ObserverId observer);

    // False when no session bus could be reached (the center is then a no-op).
    bool isAvailable() const { return m_receiveBus != nullptr; }

private:
    DistributedNotificationCenter();
    void readerLoop();
    // Reads one received signal and hands it to the observers (reader thread).
    void onSignal(sd_bus_message* message);
    friend struct DistributedNotificationSignalTrampoline;
    void deliver(const std::string& name, const nlohmann::json& userInfo);

    struct Observer {
        std::string name;
        DispatchQueuePtr queue;
        Callback callback;
    };

    // Set once in the constructor.
    sd_bus* m_receiveBus = nullptr;
    sd_bus_slot* m_matchSlot = nullptr;
    int m_wakeFd = -1;
    std::thread m_reader;
    std::atomic<bool> m_stopping{false};
    Mutex m_sendMutex;
    sd_bus* m_sendBus GUARDED_BY(m_sendMutex) = nullptr;
    Mutex m_observersMutex;
    std::map<ObserverId, Observer> m_observers GUARDED_BY(m_observersMutex);
    ObserverId m_nextObserverId GUARDED_BY(m_observersMutex) = 1;
};

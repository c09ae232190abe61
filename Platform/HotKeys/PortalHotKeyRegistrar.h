// Global shortcuts on a Wayland desktop through the desktop portal's GlobalShortcuts interface
// (org.freedesktop.portal.GlobalShortcuts on the session bus): each registration is a portal session of
// its own (CreateSession, then BindShortcuts with one shortcut and its preferred trigger), released by
// closing that session. The desktop may ask the user to confirm; a refusal or a shortcut the desktop
// left out of its answer is a refusal. Presses arrive as the portal's Activated signal. All bus work
// runs on one thread of the registrar (sd-bus connections are single-threaded); callers wait for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/HotKeys/HotKeyRegistrar.h"

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

// Thread-safe: all methods. Presses are posted to the press queue given at creation; the bus thread runs
// until destruction, which closes every session still open.
class PortalHotKeyRegistrar final : public HotKeyRegistrar {
public:
    static constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
    // How long the desktop may take to answer a request (it may be asking the user).
    static constexpr auto kResponseTimeout = std::chrono::seconds(30);

    // Over the session bus (or the bus at `busAddress`). Error kUnavailable when no portal on it offers
    // global shortcuts.
    [[nodiscard]] static Expected<std::unique_ptr<PortalHotKeyRegistrar>> create(DispatchQueuePtr pressQueue,
                                                                                const std::string& busAddress = {});
    ~PortalHotKeyRegistrar() override;
    PortalHotKeyRegistrar(const PortalHotKeyRegistrar&) = delete;
    PortalHotKeyRegistrar& operator=(const PortalHotKeyRegistrar&) = delete;

    void setPressHandler(PressHandler handler) override;
    Expected<Registration> registerHotKey(HotKeyGrab grab, std::uint32_t signature, std::uint32_t id) override;
    Status unregisterHotKey(Registration registration) override;
    // None until the portal failed to make a session for a shortcut (it answers for the interface but
    // offers no shortcuts): from then on this session has none, and registrations are refused at once.
    std::optional<std::string> unavailableReason() const override;

    // The trigger in the desktop's shortcut notation ("LOGO+SHIFT+space"); none for a key it cannot name.
    static std::optional<std::string> trigger(HotKeyGrab grab);

private:
    struct Bound {
        std::string session;
        std::string shortcutId;
        std::uint32_t signature = 0;
        std::uint32_t id = 0;
    };
    struct Response {
        std::uint32_t code = 2;
        std::string sessionHandle;
        std::vector<std::string> shortcutIds;
    };

    PortalHotKeyRegistrar(DispatchQueuePtr pressQueue, sd_bus* bus);
    // On the bus thread.
    void run();
    Expected<Bound> bind(HotKeyGrab grab, std::uint32_t signature, std::uint32_t id);
    Expected<Response> request(const std::function<int(sd_bus_message**)>& call);
    void closeSession(const std::string& session);
    // The bus's signal callbacks (on the bus thread).
    void handleResponse(sd_bus_message* message);
    void handleActivated(sd_bus_message* message);
    friend struct PortalBusCallbacks;
    // Runs the job on the bus thread and waits for it.
    void perform(std::function<void()> job);

    // Set once in the constructor.
    const DispatchQueuePtr m_pressQueue;
    sd_bus* const m_bus;

    // Only on the bus thread (and in the constructor and destructor, while it does not run).
    sd_bus_slot* m_responseSlot = nullptr;
    sd_bus_slot* m_activatedSlot = nullptr;
    std::map<std::string, Response> m_responses;  // by request path
    unsigned m_nextToken = 1;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    PressHandler m_pressHandler GUARDED_BY(m_mutex);
    std::map<Registration, Bound> m_bound GUARDED_BY(m_mutex);
    Registration m_nextRegistration GUARDED_BY(m_mutex) = 1;
    bool m_sessionsUnavailable GUARDED_BY(m_mutex) = false;

    // The bus thread's jobs.
    Mutex m_jobsMutex;
    std::condition_variable_any m_jobsChanged;
    std::deque<std::function<void()>> m_jobs GUARDED_BY(m_jobsMutex);
    bool m_stop GUARDED_BY(m_jobsMutex) = false;
    std::thread m_thread;
};

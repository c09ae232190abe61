// The desktop's appearance, light or dark, for the one thing that follows it: the tray icon. Read from
// the settings portal on the session bus ("org.freedesktop.appearance" "color-scheme", watched through
// its SettingChanged signal); without the portal, from the Qt palette (and its change events).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

enum class SystemAppearance { light, dark };

// The observation lives as long as its token.
class SystemThemeObservationToken {
public:
    virtual ~SystemThemeObservationToken() = default;
};

// One shared instance. Queue: main (appearance(), registerObserver(), observers called on the main
// queue); the bus is watched on a thread of its own.
class SystemThemeObserver : public std::enable_shared_from_this<SystemThemeObserver> {
public:
    using Observer = std::function<void(SystemAppearance)>;
    using BusErrorHandler = std::function<void(const Error&)>;
    static constexpr const char* kErrorDomain = "com.orvane.platform.systemtheme";
    // Error codes of kErrorDomain.
    enum Code { noSessionBus = 1 };

    // Created on first use; it watches the bus from then on.
    static const std::shared_ptr<SystemThemeObserver>& shared();
    // An observer of its own, watching the session bus until it goes (tests; the process uses shared()).
    static std::shared_ptr<SystemThemeObserver> create();
    ~SystemThemeObserver();

    SystemAppearance appearance() const;
    // Calls the observer at once with the current appearance, then on every change until the token goes.
    [[nodiscard]] std::shared_ptr<SystemThemeObservationToken> registerObserver(Observer observer);
    // Calls the handler once on the main queue with an error noSessionBus when the session bus could not
    // be opened (the appearance follows the palette then), whether that came before or comes after. One
    // handler; a later one replaces it.
    void setBusErrorHandler(BusErrorHandler handler);

    // The portal's value: 1 prefers dark; 0 (no preference) and 2 (prefers light) are light.
    static SystemAppearance appearanceFromColorScheme(std::uint32_t colorScheme);
    // The Qt palette's answer: a dark window colour means a dark desktop.
    static SystemAppearance paletteAppearance();

private:
    SystemThemeObserver();
    void start();
    void watchBus();
    void publish(SystemAppearance appearance);
    void removeObserver(int identifier);
    static void reportBusError(BusErrorHandler handler, Error error);

    class Token;
    // The watcher thread.
    std::atomic<bool> m_stop = false;
    std::thread m_watcher;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::optional<SystemAppearance> m_portalAppearance GUARDED_BY(m_mutex);
    std::map<int, Observer> m_observers GUARDED_BY(m_mutex);
    int m_nextIdentifier GUARDED_BY(m_mutex) = 1;
    std::optional<SystemAppearance> m_lastPublished GUARDED_BY(m_mutex);
    std::optional<Error> m_busError GUARDED_BY(m_mutex);
    BusErrorHandler m_busErrorHandler GUARDED_BY(m_mutex);
};

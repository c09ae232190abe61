// Global shortcuts on an X11 display: exclusive key grabs on the root window through xcb, once for each
// key code of the keysym and again with NumLock and CapsLock held, so the shortcut works whatever the
// lock keys are. The X server refuses a grab another client holds (BadAccess): that is the refusal the
// manager falls back from. A reader thread waits on the connection and posts each press to a queue, so
// nothing blocks the main loop.
#pragma once

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/HotKeys/HotKeyRegistrar.h"

struct xcb_connection_t;
struct _XCBKeySymbols;

// Thread-safe: all methods; registrations of one combination must not overlap (the manager registers
// one at a time). Presses are posted to the press queue given at creation; the reader thread
// runs until destruction.
class X11HotKeyRegistrar final : public HotKeyRegistrar {
public:
    // Connects to displayName (DISPLAY when empty). Error when no display answers.
    [[nodiscard]] static Expected<std::unique_ptr<X11HotKeyRegistrar>> create(DispatchQueuePtr pressQueue,
                                                                             const std::string& displayName = {});
    ~X11HotKeyRegistrar() override;
    X11HotKeyRegistrar(const X11HotKeyRegistrar&) = delete;
    X11HotKeyRegistrar& operator=(const X11HotKeyRegistrar&) = delete;

    void setPressHandler(PressHandler handler) override;
    Expected<Registration> registerHotKey(HotKeyGrab grab, std::uint32_t signature, std::uint32_t id) override;
    Status unregisterHotKey(Registration registration) override;
    std::optional<std::string> unavailableReason() const override { return std::nullopt; }

private:
    struct Grabbed {
        std::vector<std::uint8_t> keyCodes;
        std::uint16_t modifiers = 0;  // X modifier mask without the lock keys
        std::uint32_t signature = 0;
        std::uint32_t id = 0;
    };

    X11HotKeyRegistrar(DispatchQueuePtr pressQueue, xcb_connection_t* connection, std::uint32_t root);
    std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers) const;
    void ungrab(const Grabbed& grabbed);
    void readEvents();  // the reader thread
    void deliverPress(std::uint8_t keyCode, std::uint16_t state);

    // Set once in the constructor.
    const DispatchQueuePtr m_pressQueue;
    xcb_connection_t* const m_connection;
    const std::uint32_t m_root;
    _XCBKeySymbols* m_keySymbols = nullptr;
    std::uint16_t m_numLockMask = 0;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_reader;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    PressHandler m_pressHandler GUARDED_BY(m_mutex);
    std::map<Registration, Grabbed> m_grabbed GUARDED_BY(m_mutex);
    Registration m_nextRegistration GUARDED_BY(m_mutex) = 1;
};

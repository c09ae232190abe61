// Picks the registrar for this desktop session: X11 grabs when DISPLAY is set and the session is not
// Wayland; on Wayland the desktop portal's global shortcuts where the session bus offers them; else the
// registrar that refuses.
#pragma once

#include <memory>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/HotKeys/HotKeyRegistrar.h"

class HotKeyRegistrarFactory {
public:
    enum class Session { x11, wayland, none };

    // From XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY.
    static Session currentSession();
    // Presses are delivered on pressQueue.
    static std::unique_ptr<HotKeyRegistrar> registrarForCurrentSession(DispatchQueuePtr pressQueue);
};

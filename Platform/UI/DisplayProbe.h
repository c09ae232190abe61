// Whether the windowing system can be reached, before Qt is asked to connect to it (Qt ends the process
// when it cannot). Without a display the application runs headless.
#pragma once

#include <map>
#include <string>

class DisplayProbe {
public:
    // QT_QPA_PLATFORM "offscreen" counts as a display; a Wayland socket of WAYLAND_DISPLAY under
    // XDG_RUNTIME_DIR, or an X server that accepts a connection (with its authorization) on DISPLAY.
    static bool isDisplayReachable(const std::map<std::string, std::string>& environment);
    static bool isDisplayReachable();
};

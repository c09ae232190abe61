// Where the main tab bar is shown: a window (test mode, no tray host) or a popover by the status item.
#pragma once

#include <optional>

enum class MainUIMode : int {
    window = 0,
    popover = 1,
};

// None for any integer but 0 and 1.
inline std::optional<MainUIMode> mainUIModeFromInteger(int value)
{
    if (value == 0)
        return MainUIMode::window;
    if (value == 1)
        return MainUIMode::popover;
    return std::nullopt;
}

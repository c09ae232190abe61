// Where a user action started, as the analytics report it under "click_source".
#pragma once

#include <optional>
#include <string>

enum class ActionSource : int {
    traybar = 0,
    hometab = 1,
    folder = 2,
    item = 3,
    share = 4,
    contextmenu = 5,
    bottombar = 6,
    shortcut = 7,
    cli = 8,
    advancedView = 9,
};

// None for a raw value outside 0 to 9.
std::optional<ActionSource> actionSourceFromRawValue(int rawValue);
// The analytics text: "traybar", "hometab", "folder", "item", "share", "contextmenu", "bottombar",
// "shortcut", "cli", "advanced_view".
std::string toString(ActionSource source);

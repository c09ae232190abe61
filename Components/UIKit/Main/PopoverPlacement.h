// Where the popover goes: below (or above) the status item's rectangle, centred on it horizontally and
// kept inside the screen's available area; centred on the screen when the item's place is unknown.
#pragma once

#include <optional>

#include "Components/UIKit/Main/ScreenRect.h"

class PopoverPlacement {
public:
    // anchor: the status item's rectangle, when the tray host tells it. screen: the available area of
    // the screen holding the anchor (or the primary screen). size: the popover's size.
    static ScreenRect place(const std::optional<ScreenRect>& anchor, const ScreenRect& screen, int width, int height);
};

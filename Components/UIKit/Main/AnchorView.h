// The view the main user interface is anchored at: the status item's button. Its place on screen is
// asked afresh each time, since the tray host may move it.
#pragma once

#include <optional>

#include "Components/UIKit/Main/ScreenRect.h"

// Main queue only.
class AnchorView {
public:
    virtual ~AnchorView() = default;
    // The view's rectangle on screen, none when the windowing system does not tell it.
    virtual std::optional<ScreenRect> screenRect() const = 0;
};

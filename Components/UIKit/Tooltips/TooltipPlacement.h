// Where a delayed tooltip's window goes: its top-left corner 10 pixels right of and below the point it
// was asked for, moved left (never right) to keep 30 pixels from the screen's right edge. The bottom of
// the screen is not considered.
#pragma once

#include <optional>

struct TooltipOrigin {
    int x = 0;
    int y = 0;
    friend bool operator==(const TooltipOrigin&, const TooltipOrigin&) = default;
};

class TooltipPlacement {
public:
    static constexpr int kOffsetX = 10;         // right of the point
    static constexpr int kOffsetY = 10;         // below the point
    static constexpr int kRightEdgeMargin = 30;  // kept from the screen's right edge

    // point: in screen coordinates (y downwards). screenRight: the right edge of the point's screen, none
    // when the screen is unknown (nothing is moved then).
    static TooltipOrigin origin(int pointX, int pointY, int tooltipWidth, std::optional<int> screenRight);
};

#include "Components/UIKit/Tooltips/TooltipPlacement.h"

TooltipOrigin TooltipPlacement::origin(int pointX, int pointY, int tooltipWidth, std::optional<int> screenRight)
{
    int x = pointX + kOffsetX;
    if (screenRight) {
        const int overflow = *screenRight - (tooltipWidth + x + kRightEdgeMargin);
        if (overflow < 0)
            x += overflow;
    }
    return {x, pointY + kOffsetY};
}

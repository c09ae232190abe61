#include "Components/UIKit/Main/PopoverPlacement.h"

#include <algorithm>

ScreenRect PopoverPlacement::place(const std::optional<ScreenRect>& anchor, const ScreenRect& screen, int width,
                                   int height)
{
    auto clampAxis = [](int position, int length, int areaStart, int areaLength) {
        if (length >= areaLength)
            return areaStart;
        return std::clamp(position, areaStart, areaStart + areaLength - length);
    };
    if (!anchor || anchor->isEmpty())
        return {screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2, width, height};
    int x = anchor->x + (anchor->width - width) / 2;
    // Below the item when it sits in the upper half of the screen (a top panel), else above it.
    bool below = anchor->y + anchor->height / 2 < screen.y + screen.height / 2;
    int y = below ? anchor->y + anchor->height : anchor->y - height;
    return {clampAxis(x, width, screen.x, screen.width), clampAxis(y, height, screen.y, screen.height), width, height};
}

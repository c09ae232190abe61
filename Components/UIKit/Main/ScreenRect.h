// A rectangle in screen coordinates (pixels, origin at the top left, y growing downwards), as the
// windowing system gives the status item's place and the screens' geometry.
#pragma once

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The palette's colours as Qt colours.
#pragma once

#include <string_view>

#include <QColor>

#include "Components/UIKit/Theme/ThemeColor.h"

inline QColor qColor(const ThemeColor& color)
{
    return QColor(color.red, color.green, color.blue, static_cast<int>(color.alpha * 255));
}

// A palette code ("#2189d2") as a Qt colour.
inline QColor paletteColor(std::string_view code) { return qColor(ThemeColor::palette(code)); }

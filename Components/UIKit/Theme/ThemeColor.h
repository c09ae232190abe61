// A colour of the application's one light palette: opaque RGB from a six-digit hexadecimal code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct ThemeColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1.0;

    // The text scanned as one hexadecimal integer (an optional leading "#"): bits 16-23 red, 8-15 green,
    // 0-7 blue, alpha 1. None when the text does not scan.
    static std::optional<ThemeColor> fromHex(std::string_view text);
    // The palette constant of a code that scans (a programming error otherwise).
    static ThemeColor palette(std::string_view code);
    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;
};

#include "Components/UIKit/Theme/ThemeColor.h"

#include <charconv>
#include <cstdlib>

std::optional<ThemeColor> ThemeColor::fromHex(std::string_view text)
{
    if (text.starts_with('#'))
        text.remove_prefix(1);
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return ThemeColor{static_cast<std::uint8_t>((value >> 16) & 0xff), static_cast<std::uint8_t>((value >> 8) & 0xff),
                      static_cast<std::uint8_t>(value & 0xff), 1.0};
}

ThemeColor ThemeColor::palette(std::string_view code)
{
    auto color = fromHex(code);
    if (!color)
        std::abort();  // every palette code is a literal of this program
    return *color;
}

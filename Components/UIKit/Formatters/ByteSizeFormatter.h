// Byte counts as the windows write them: "512 B", "1.50 MB", "2 GB", and a zero size as "0 MB"; decimal
// units (file style) or binary ones (memory style), the decimal delimiter from the "Generic" table.
#pragma once

#include <cstdint>
#include <string>

class ByteSizeFormatter {
public:
    enum class CountStyle { file = 0, memory = 1 };

    explicit ByteSizeFormatter(CountStyle style = CountStyle::file) : m_style(style) {}
    void setCountStyle(CountStyle style) { m_style = style; }

    std::string string(std::int64_t byteCount) const;
    // The byte-count text before the windows' rules: "512 bytes", "1 byte", "1.5 MB", "2.0 GB" (a KB
    // count without, an MB count with one, larger units with two fraction digits; zero fraction digits
    // padded).
    std::string platformString(std::int64_t byteCount) const;
    // The number and unit joined by one space; a one-digit fraction gets a trailing "0", a zero fraction
    // is dropped, anything else comes back unchanged.
    static std::string normalizeSizeFraction(const std::string& text, const std::string& separator);

private:
    CountStyle m_style;
};

class OnlyIntegerValueFormatter {
public:
    // The empty text, or a whole signed 64-bit decimal number (an optional sign, digits only).
    static bool isPartialStringValid(const std::string& text);
};

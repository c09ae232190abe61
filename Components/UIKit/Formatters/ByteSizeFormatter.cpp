/*
 * Turns a byte count into display text in two stages: a plain number with its unit, then
 * replacements that shorten the unit word, tidy the fraction and put in the localized delimiter.
 * In between, the decimal mark is a point, which the word splitting and the fraction rules rely
 * on. A separate check accepts text typed into an integer field.
 */
#include "Components/UIKit/Formatters/ByteSizeFormatter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Platform/Localization/LocalizedStrings.h"

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text; otherwise replacing "." with a "." delimiter
    // would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const std::string& delimiter()
{
    // Looked up once and kept for the life of the process.
    static const std::string value = localizedString("Generic", "com.orvane.generic.format.delimiter", ".");
    return value;
}

// Words as the platform's word enumeration gives them: runs of letters and digits, a point between
// digits staying inside the number.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> found;
    std::string current;
    for (std::size_t index = 0; index < text.size(); ++index) {
        unsigned char c = static_cast<unsigned char>(text[index]);
        // Bytes from 0x80 up count as letters, which keeps multi-byte UTF-8 characters whole.
        // "1.50 MB" gives "1.50" and "MB".
        bool inside = std::isalnum(c) || c >= 0x80 ||
                      (c == '.' && index > 0 && index + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[index - 1])) &&
                       std::isdigit(static_cast<unsigned char>(text[index + 1])));
        if (inside) {
            current += static_cast<char>(c);
        } else if (!current.empty()) {
            found.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        found.push_back(current);
    return found;
}

}  // namespace

std::string ByteSizeFormatter::platformString(std::int64_t byteCount) const
{
    static const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    double base = m_style == CountStyle::file ? 1000.0 : 1024.0;
    double magnitude = std::fabs(static_cast<double>(byteCount));
    if (magnitude < base)
        return std::to_string(byteCount) + (magnitude == 1 ? " byte" : " bytes");
    int unit = 0;
    double value = static_cast<double>(byteCount);
    // Stops at the last unit in the table. In file style 1,500,000 is divided twice and becomes
    // 1.5 with unit 2, "1.5 MB".
    while (std::fabs(value) >= base && unit < 6) {
        value /= base;
        ++unit;
    }
    int digits = unit == 1 ? 0 : unit == 2 ? 1 : 2;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f %s", digits, value, units[unit]);
    return buffer;
}

std::string ByteSizeFormatter::normalizeSizeFraction(const std::string& text, const std::string& separator)
{
    auto all = words(text);
    if (all.size() < 2)
        return text;
    std::string number;
    // Words before the unit are joined without a gap, so a number grouped with spaces, "1 234 KB",
    // becomes "1234 KB".
    for (std::size_t index = 0; index + 1 < all.size(); ++index)
        number += all[index];
    if (number.empty())
        return text;
    const auto& unit = all.back();
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        auto at = number.find(separator, start);
        pieces.push_back(number.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + separator.size();
    }
    // No fraction to adjust, as in "512 B".
    if (pieces.size() < 2)
        return number + " " + unit;
    auto joinAll = [&](std::size_t count) {
        std::string joined;
        for (std::size_t index = 0; index < count; ++index)
            joined += (index ? separator : "") + pieces[index];
        return joined;
    };
    // A reference into pieces, so the zero appended below shows up in what joinAll builds.
    auto& fraction = pieces.back();
    int value = 0;
    auto [end, error] = std::from_chars(fraction.data(), fraction.data() + fraction.size(), value);
    // The whole fraction must parse as zero: "2.00 GB" has the fraction "00" and becomes "2 GB",
    // while "05" parses as 5 and stays.
    if (!fraction.empty() && error == std::errc() && end == fraction.data() + fraction.size() && value == 0)
        return joinAll(pieces.size() - 1) + " " + unit;
    // "1.5 MB" becomes "1.50 MB"; a longer nonzero fraction such as "1.25 GB" falls through
    // unchanged.
    if (fraction.size() == 1) {
        fraction += "0";
        return joinAll(pieces.size()) + " " + unit;
    }
    return text;
}

std::string ByteSizeFormatter::string(std::int64_t byteCount) const
{
    auto text = platformString(byteCount);
    // Zero skips the fraction step: "0 bytes" becomes "0 MB".
    if (byteCount == 0) {
        text = replaceAll(text, "bytes", "MB");
        text = replaceAll(text, ",", ".");
        return replaceAll(text, ".", delimiter());
    }
    text = replaceAll(text, "bytes", "B");
    // The "%f" output follows the C locale and may carry a comma. The localized delimiter goes in
    // last, because the fraction step splits at the point.
    text = replaceAll(text, ",", ".");
    text = normalizeSizeFraction(text, ".");
    return replaceAll(text, ".", delimiter());
}

bool OnlyIntegerValueFormatter::isPartialStringValid(const std::string& text)
{
    if (text.empty())
        return true;
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // A sign with no digits after it is rejected.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    // std::from_chars accepts a leading minus but no plus, so only the minus is put back.
    std::string number = negative ? "-" + std::string(digits) : std::string(digits);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Out-of-range values fail here: 9223372036854775808 is rejected, but accepted with a minus in
    // front.
    return error == std::errc() && end == number.data() + number.size();
}

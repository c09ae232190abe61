#include "Common/FileManager/DKByteCountFormatter.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kUnitNames[] = {"KB", "MB", "GB", "TB", "PB", "EB"};

std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t found = separator.empty() ? std::string::npos : text.find(separator, start);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t position = text.find(from); position != std::string::npos;
         position = text.find(from, position + to.size()))
        text.replace(position, from.size(), to);
}

// The value with up to two fraction digits, trailing zeros (and a bare point) removed.
std::string shortDecimal(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// "N bytes" below one unit, else the value in the largest unit it reaches.
std::string formatInUnits(double count, double unitSize)
{
    if (std::fabs(count) < unitSize)
        return shortDecimal(count) + " bytes";
    size_t index = 0;
    double value = count / unitSize;
    while (std::fabs(value) >= unitSize && index + 1 < std::size(kUnitNames)) {
        value /= unitSize;
        ++index;
    }
    // Rounding may reach the next unit (999.999 KB -> 1000 KB): move up once more.
    if (std::fabs(std::round(value * 100) / 100) >= unitSize && index + 1 < std::size(kUnitNames)) {
        value /= unitSize;
        ++index;
    }
    return shortDecimal(value) + " " + kUnitNames[index];
}

}  // namespace

std::string DKByteCountFormatter::stringFromByteCount(std::int64_t byteCount)
{
    std::string text = formatInUnits(static_cast<double>(byteCount), 1000.0);
    replaceAll(text, "bytes", "B");
    replaceAll(text, ",", ".");
    return zeroPaddedFractionsOfString(text, ".");
}

std::string DKByteCountFormatter::zeroPaddedFractionsOfString(const std::string& text, const std::string& separator)
{
    auto parts = split(text, " ");
    const std::string& number = parts.front();
    const std::string& unit = parts.back();
    if (unit == "B")
        return text;
    auto pieces = split(number, separator);
    if (pieces.size() >= 2) {
        if (pieces.back().size() != 1)
            return text;
        pieces.back() += "0";
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i)
            joined += (i ? separator : "") + pieces[i];
        return joined + " " + unit;
    }
    return number + separator + "00 " + unit;
}

std::string DKByteCountFormatter::memoryStringFromByteCount(std::uint64_t byteCount)
{
    return formatInUnits(static_cast<double>(byteCount), 1024.0);
}

ByteCountValue byteCountUnitFor(std::int64_t bytes, const std::vector<ByteCountUnit>& units)
{
    for (const auto& unit : units) {
        if (unit.divisor == 0)
            continue;
        double scaled = static_cast<double>(bytes * unit.multiplier) / static_cast<double>(unit.divisor);
        double value = std::round(scaled) / static_cast<double>(unit.multiplier);
        if (value >= 1)
            return {unit.name, value};
    }
    return {"KB", 1};
}

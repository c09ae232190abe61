// Component-wise ordering of version texts.
#include "Common/BuildInfo/VersionNumber.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {
std::vector<std::string> components(const std::string& text, const std::string& separator)
{
    std::vector<std::string> result;
    if (separator.empty())
        return {text};
    std::size_t start = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        result.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    result.push_back(text.substr(start));
    return result;
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
}

int compareNumericAware(const std::string& left, const std::string& right)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            std::size_t endI = i;
            while (endI < left.size() && isDigit(left[endI]))
                ++endI;
            std::size_t endJ = j;
            while (endJ < right.size() && isDigit(right[endJ]))
                ++endJ;
            // Compare the digit runs without leading zeros: longer is larger, equal length by digits.
            std::size_t startI = i;
            while (startI + 1 < endI && left[startI] == '0')
                ++startI;
            std::size_t startJ = j;
            while (startJ + 1 < endJ && right[startJ] == '0')
                ++startJ;
            std::size_t lengthI = endI - startI;
            std::size_t lengthJ = endJ - startJ;
            if (lengthI != lengthJ)
                return lengthI < lengthJ ? -1 : 1;
            if (int order = left.compare(startI, lengthI, right, startJ, lengthJ); order != 0)
                return order < 0 ? -1 : 1;
            i = endI;
            j = endJ;
            continue;
        }
        auto a = static_cast<unsigned char>(left[i]);
        auto b = static_cast<unsigned char>(right[j]);
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    bool leftDone = i >= left.size();
    bool rightDone = j >= right.size();
    if (leftDone && rightDone)
        return 0;
    return leftDone ? -1 : 1;
}

bool VersionNumber::operator<(const VersionNumber& other) const
{
    auto mine = components(description, separator);
    auto theirs = components(other.description, other.separator);
    std::size_t count = std::max(mine.size(), theirs.size());
    mine.resize(count, "0");
    theirs.resize(count, "0");
    for (std::size_t index = 0; index < count; ++index) {
        if (mine[index] != theirs[index])
            return compareNumericAware(mine[index], theirs[index]) < 0;
    }
    return false;
}

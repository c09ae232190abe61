/*
 * Orders two version texts for the update check. compareVersion() splits both at "_" and compares
 * the short versions, then the builds if those are equal; if either text has no "_", it compares
 * them whole. The work is done by compareNumerically(), which walks both texts together and treats
 * runs of digits as numbers.
 */
#include "App/Updates/DKVersionComparator.h"

#include <cctype>
#include <vector>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns views into the text, which must outlive them. The result has at least one part, even for
// empty text, and "3.14.0_1234" gives "3.14.0" and "1234".
std::vector<std::string_view> parts(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find('_', start);
        result.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return result;
        start = at + 1;
    }
}

}  // namespace

std::string toString(DKVersionComparator::Ordering ordering)
{
    switch (ordering) {
    case DKVersionComparator::Ordering::ascending:
        return "ascending";
    case DKVersionComparator::Ordering::same:
        return "same";
    case DKVersionComparator::Ordering::descending:
        return "descending";
    }
    return {};
}

DKVersionComparator::Ordering DKVersionComparator::compareNumerically(std::string_view a, std::string_view b, Case letters)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Numbers are compared only when both sides stand at a digit; a digit against another
        // character falls through to the character comparison. No run is converted to an integer,
        // so its length cannot overflow. For 3.9.1 and 3.10.0 the runs "9" and "10" have lengths 1
        // and 2, giving ascending.
        if (isDigit(a[i]) && isDigit(b[j])) {
            // A run of zeros shrinks to length 0, so "0" equals "00" and comes before "1".
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            std::size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Without leading zeros the longer run is the larger number; equal lengths compare digit by digit.
            if (endA - i != endB - j)
                return endA - i < endB - j ? Ordering::ascending : Ordering::descending;
            auto runs = a.substr(i, endA - i).compare(b.substr(j, endB - j));
            if (runs != 0)
                return runs < 0 ? Ordering::ascending : Ordering::descending;
            i = endA;
            j = endB;
            continue;
        }
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (letters == Case::insensitive) {
            x = static_cast<unsigned char>(std::tolower(x));
            y = static_cast<unsigned char>(std::tolower(y));
        }
        if (x != y)
            return x < y ? Ordering::ascending : Ordering::descending;
        ++i;
        ++j;
    }
    // One text has ended with everything before it equal: the longer one comes later, so "3.14"
    // precedes "3.14.0".
    bool aLeft = i < a.size(), bLeft = j < b.size();
    if (aLeft == bLeft)
        return Ordering::same;
    return aLeft ? Ordering::descending : Ordering::ascending;
}

DKVersionComparator::Ordering DKVersionComparator::compareVersion(std::string_view a, std::string_view b)
{
    auto partsA = parts(a);
    auto partsB = parts(b);
    if (partsA.size() < 2 || partsB.size() < 2)
        return compareNumerically(a, b, Case::insensitive);
    // The build matters only for equal short versions: 3.14.0_1234 comes after 3.14.0_999, but
    // before 3.15.0_1.
    auto shortVersions = compareNumerically(partsA[0], partsB[0], Case::sensitive);
    if (shortVersions != Ordering::same)
        return shortVersions;
    return compareNumerically(partsA[1], partsB[1], Case::sensitive);
}

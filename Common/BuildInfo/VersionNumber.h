// A version text that orders component by component, with runs of digits compared by their numeric value.
#pragma once

#include <string>

// Value type. Ordering: components padded with "0" to the same count, the first pair that differs as
// text decides by a numeric-aware comparison ("10" after "9", "01" equal to "1"). Equality is exact:
// the same description and separator, so 1.2 and 1.2.0 are neither less nor greater, yet not equal.
struct VersionNumber {
    std::string description;  // the version as written, also its printable form
    std::string separator = ".";

    bool operator<(const VersionNumber& other) const;
    bool operator>(const VersionNumber& other) const { return other < *this; }
    bool operator<=(const VersionNumber& other) const { return !(other < *this); }
    bool operator>=(const VersionNumber& other) const { return !(*this < other); }
    bool operator==(const VersionNumber& other) const = default;
};

// Numeric-aware comparison of two texts: negative, zero or positive. Digit runs compare by numeric
// value; other characters by byte, case-sensitively and without regard to locale.
int compareNumericAware(const std::string& left, const std::string& right);

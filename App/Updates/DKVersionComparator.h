// The ordering of two application versions for the update check: versions are "<short version>_<build>"
// (for example 3.14.0_1234). Both parts compare with runs of digits taken as numbers, so 3.9.1 comes
// before 3.10.0; a version without "_" on either side is compared whole, case-insensitively, also with
// digits as numbers (a plain character comparison would put 3.10 before 3.9 and offer a downgrade).
#pragma once

#include <string>
#include <string_view>

// Stateless. Thread-safe: all methods.
class DKVersionComparator {
public:
    enum class Ordering : int { ascending = -1, same = 0, descending = 1 };
    enum class Case { sensitive, insensitive };

    // ascending when a comes before b. Parts after the second "_" are ignored.
    static Ordering compareVersion(std::string_view a, std::string_view b);
    // Text comparison in which runs of decimal digits compare by their numeric value (leading zeros
    // ignored, any length).
    static Ordering compareNumerically(std::string_view a, std::string_view b, Case letters);
};

std::string toString(DKVersionComparator::Ordering ordering);

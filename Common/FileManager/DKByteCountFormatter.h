// Byte counts for people: "1.50 MB", "2.00 GB", "0 B" (units of 1000, two fraction digits), and the
// choice of a size unit for a byte count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stateless. Thread-safe: all methods.
class DKByteCountFormatter {
public:
    // The count in units of 1000 (bytes, KB, MB, GB, TB, PB, EB), "B" for counts below 1000, with two
    // fraction digits ("1.50 MB").
    static std::string stringFromByteCount(std::int64_t byteCount);
    // "1.5 MB" -> "1.50 MB", "2 GB" -> "2.00 GB"; texts in "B" and texts whose fraction has two or more
    // digits stay as they are.
    static std::string zeroPaddedFractionsOfString(const std::string& text, const std::string& separator);

    // The count in units of 1024 with unit names (KB, MB, GB, ...), up to two fraction digits without
    // trailing zeros, "bytes" below 1024: 17179869184 -> "16 GB", 1572864 -> "1.5 MB", 0 -> "0 bytes".
    static std::string memoryStringFromByteCount(std::uint64_t byteCount);
};

struct ByteCountUnit {
    std::int64_t divisor = 0;
    std::string name;
    std::int64_t multiplier = 1;  // precision: 10 keeps tenths
};

struct ByteCountValue {
    std::string unit;
    double value = 0;
    bool operator==(const ByteCountValue&) const = default;
};

// The first unit (in list order; divisor 0 skipped) whose rounded value is at least 1: the byte count
// times the multiplier, divided by the divisor, rounded half away from zero, divided by the multiplier.
// "KB" and 1 when none qualifies.
ByteCountValue byteCountUnitFor(std::int64_t bytes, const std::vector<ByteCountUnit>& units);

// Options that shape one lock-status query: refresh the whole parent directory, assume unlocked when
// nothing is known, and accept cache entries past their validity.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace locking {

// Value; an option set over an integer raw value.
struct FileLockQueryOptions {
    std::int64_t rawValue = 0;

    static constexpr FileLockQueryOptions refreshWholeDirectory() { return {1}; }
    static constexpr FileLockQueryOptions assumeUnlocked() { return {2}; }
    static constexpr FileLockQueryOptions skipCacheValidation() { return {4}; }

    constexpr FileLockQueryOptions() = default;
    constexpr FileLockQueryOptions(std::int64_t raw) : rawValue(raw) {}
    constexpr FileLockQueryOptions(std::initializer_list<FileLockQueryOptions> options)
    {
        for (auto option : options)
            rawValue |= option.rawValue;
    }

    constexpr bool contains(FileLockQueryOptions option) const { return (rawValue & option.rawValue) == option.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr FileLockQueryOptions unionWith(FileLockQueryOptions other) const { return {rawValue | other.rawValue}; }
    constexpr FileLockQueryOptions intersection(FileLockQueryOptions other) const { return {rawValue & other.rawValue}; }
    constexpr FileLockQueryOptions symmetricDifference(FileLockQueryOptions other) const
    {
        return {rawValue ^ other.rawValue};
    }
    constexpr void insert(FileLockQueryOptions option) { rawValue |= option.rawValue; }
    constexpr void remove(FileLockQueryOptions option) { rawValue &= ~option.rawValue; }
    constexpr bool isSubset(FileLockQueryOptions other) const { return (rawValue & ~other.rawValue) == 0; }
    constexpr bool isSuperset(FileLockQueryOptions other) const { return other.isSubset(*this); }
    constexpr bool operator==(const FileLockQueryOptions&) const = default;
};

}  // namespace locking

// The alerts of failed move operations on a mounted drive (the "Move" table). The English defaults mark
// argument places with X and Y, which only a translation table turns into placeholders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stateless. Thread-safe: all methods.
class MoveStrings {
public:
    static constexpr const char* kTable = "Move";
    // "Cannot move file 'X'." with a file name, else "Cannot move file.".
    static std::string itemMoveFailedForFilename(const std::optional<std::string>& fileName);
};

using OVLocalizedMoveStrings = MoveStrings;

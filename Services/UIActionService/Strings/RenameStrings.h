// The alerts of failed rename operations on a mounted drive (the "Rename" table). The English defaults mark
// argument places with X and Y, which only a translation table turns into placeholders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stateless. Thread-safe: all methods.
class RenameStrings {
public:
    static constexpr const char* kTable = "Rename";
    // "Cannot rename file 'X'." with a file name, else "Cannot rename file.".
    static std::string itemRenameFailedForFilename(const std::optional<std::string>& fileName);
};

using OVLocalizedRenameStrings = RenameStrings;

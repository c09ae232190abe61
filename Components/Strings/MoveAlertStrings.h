// The alert texts of the move, rename and removal tables ("Move", "Rename", "Removal"): the refused moves,
// renames and deletes on a mounted drive. The tables' defaults mark the argument places with X and Y; the
// English entries here place every argument, through the positional formatter. Texts without arguments
// are read at every call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stateless. Thread-safe: all methods.
class MoveAlertStrings {
public:
    static constexpr const char* kTable = "Move";
    // "Cannot move file 'a.txt'." with a file name, else "Cannot move file.".
    static std::string itemMoveFailedForFilename(const std::optional<std::string>& fileName);
};

// Stateless. Thread-safe: all methods.
class RenameAlertStrings {
public:
    static constexpr const char* kTable = "Rename";
    // "Cannot rename file 'a.txt'." with a file name, else "Cannot rename file.".
    static std::string itemRenameFailedForFilename(const std::optional<std::string>& fileName);
};

// Stateless. Thread-safe: all methods.
class RemovalAlertStrings {
public:
    static constexpr const char* kTable = "Removal";
    static std::string itemDeleteFailedWithName(const std::string& name);
    // The counts of the folders and files that failed (integer arguments, the file count first in the
    // combined text); both zero: the count-less "Unable to delete.".
    static std::string itemsUnableToDelete(std::int64_t folderCount, std::int64_t fileCount);
};

// The alerts of failed delete operations on a mounted drive (the "Removal" table). The English defaults mark
// argument places with X and Y, which only a translation table turns into placeholders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stateless. Thread-safe: all methods.
class RemovalStrings {
public:
    static constexpr const char* kTable = "Removal";
    static std::string itemDeleteFailedWithName(const std::string& name);
    // A count of 1 or more failed. The combined text takes the file count first, then the folder count.
    static std::string itemsUnableToDelete(std::int64_t folderDeleteFailCount, std::int64_t fileDeleteFailCount);
};

using OVLocalizedRemovalStrings = RemovalStrings;

// What a folder's size cell shows: a byte count, formatted by the size cell's one formatter, or a status
// text in its place ("Calculating...", "Removing...").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Common/Models/OfflineFoldersEntry.h"

// Value type.
struct SizeCellContents {
    std::variant<std::int64_t, std::string> value;

    static SizeCellContents size(std::int64_t bytes) { return {bytes}; }
    static SizeCellContents status(std::string text) { return {std::move(text)}; }
    // By the entry's state: 0 "Calculating...", 1 "Removing...", 2 and 3 the size.
    static SizeCellContents ofOfflineFolder(const OfflineFoldersEntry& entry);

    // The cell's text: a size through the offline-folders cells' shared formatter, a status unchanged.
    std::string text() const;
    bool operator==(const SizeCellContents&) const = default;
};

// Removal of the uninstaller's items without ever leaving the folder they belong to: a path is removed
// only when it lies below its base (by its words, no ".." and no link on the way), a symbolic link is
// removed itself and never followed, and a folder's contents are removed through descriptors opened
// without following links, never descending into another mounted file system.
#pragma once

#include <filesystem>
#include <string>

#include "Platform/Error.h"

// Stateless; thread-safe: all functions.
class SafeRemoval {
public:
    static constexpr const char* kErrorDomain = "com.orvane.uninstaller.removal";

    // Removes the item at `path` (a file, a link or a whole folder) when it lies strictly below `base`.
    // Success also when nothing is there. Errors: EINVAL when the path is not below the base or passes
    // through a symbolic link between them; else the first errno a removal gave (the rest is still
    // tried); EBUSY when something is mounted inside the folder (the mount and its folder stay).
    [[nodiscard]] static Status removeBelow(const std::filesystem::path& base, const std::filesystem::path& path);
};

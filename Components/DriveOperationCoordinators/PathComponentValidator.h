// Checks for names that become one component of a local path (drive labels, user names, UUIDs), and
// the check that a path, once resolved, still lies under its base folder before anything is removed.
#pragma once

#include <filesystem>
#include <string>

#include "Platform/Error.h"

struct PathComponentValidator {
    static constexpr const char* kErrorDomain = "com.orvane.drives.path";
    // One plain component: not empty, not "." or "..", no "/" and no NUL, at most 255 bytes.
    static bool isPlainComponent(const std::string& name);
    // The canonical form of `path` (symbolic links resolved for the part that exists), when it lies
    // strictly below the canonical `base`; an error otherwise.
    static Expected<std::filesystem::path> canonicalBelow(const std::filesystem::path& path,
                                                          const std::filesystem::path& base);
};

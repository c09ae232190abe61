// Local paths under a drive's cache folders, made safely from texts that come from the service: every
// component is plain (no ".", "..", "/" or NUL), the result stays under the root, and folders and files
// are created owner-only (0700 and 0600).
#pragma once

#include <filesystem>
#include <string>

#include "Platform/Error.h"

// Thread-safe: all functions (no state).
class CachePaths {
public:
    CachePaths() = delete;

    static constexpr const char* kErrorDomain = "com.orvane.orvanedrivefs.cache";

    // `root` joined with the components of `relative` (a cloud path or a download id; empty components,
    // as in "//", are skipped). Refuses "." and ".." components, NUL bytes and an empty result.
    static Expected<std::filesystem::path> join(const std::filesystem::path& root, std::string_view relative);
    // True when `path` lies at or below `root` (lexically, after normalization).
    static bool isUnder(const std::filesystem::path& root, const std::filesystem::path& path);
    // Creates the folder and its missing parents (each 0700), removing a non-folder that stands in the
    // way; refuses paths outside `root`.
    static Status ensureFolder(const std::filesystem::path& root, const std::filesystem::path& folder);
    // Removes a file or a folder tree below `root`; a missing item is success.
    static Status remove(const std::filesystem::path& root, const std::filesystem::path& path);
    // Creates (or truncates) a 0600 file below `root` with `data`.
    static Status writeFile(const std::filesystem::path& root, const std::filesystem::path& path, std::string_view data);
};

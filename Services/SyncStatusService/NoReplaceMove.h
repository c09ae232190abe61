// Moves one file from below one folder to below another without ever following a link or replacing a
// file: the relative paths come from daemons, the sync engine and drive names, so every component must be
// plain (no "", ".", ".." or NUL), every folder on the way is opened with O_NOFOLLOW, the file itself must
// be a regular file, and a name already taken at the destination makes the move pick "name (2).ext",
// "name (3).ext" and so on. Across file systems the file is copied (the copy created exclusively) and the
// original removed only once the copy is complete.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Error.h"

// Stateless; thread-safe.
class NoReplaceMove {
public:
    static constexpr const char* kErrorDomain = "com.orvane.uploadingFilesMigrator.move";
    static constexpr int kMaximumAlternatives = 1000;

    // The plain components of a relative or cloud path ("/a//b" gives a, b); an error for ".", "..", NUL
    // or no component at all.
    static Expected<std::vector<std::string>> components(std::string_view path);

    // Moves sourceBase/sourceRelative to destinationBase/destinationRelative, creating the destination's
    // missing folders (0755). The bases themselves must exist (they are ours, not outside input). Answers
    // the path the file got.
    static Expected<std::filesystem::path> move(const std::filesystem::path& sourceBase,
                                                const std::vector<std::string>& sourceRelative,
                                                const std::filesystem::path& destinationBase,
                                                const std::vector<std::string>& destinationRelative);

    // "name (n).ext" for n >= 2 (the extension is what follows the last "." that is not the first byte).
    static std::string alternativeName(const std::string& name, int n);
};

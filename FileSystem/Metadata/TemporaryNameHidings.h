// The drive's cloud files hidden because they were renamed to a temporary name (a name the drive keeps
// local and never uploads), kept in a small JSON file of the drive's data so that such a file stays
// hidden after the daemon starts again, as long as the temporary name's local copy exists.
//
// The file: {"hidden": [{"path": "/Docs/c", "date": 1798761600.5, "temporaryPath": "/Docs/y.tmp"}]}, the
// dates in seconds since 1970. It is replaced whole and atomically; a missing file holds nothing, and so
// does one that cannot be read or parsed (logged); an entry of the wrong form is skipped.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "Platform/Error.h"

struct TemporaryNameHiding {
    double date = 0;            // the hiding's date: a cloud item under the path dated later shows again
    std::string temporaryPath;  // the drive path whose local copy the file became

    bool operator==(const TemporaryNameHiding&) const = default;
};

// Keyed by the hidden drive path.
using TemporaryNameHidings = std::map<std::string, TemporaryNameHiding>;

namespace temporarynamehidings {

// In the drive's database folder.
inline constexpr const char* kFileName = "HiddenUnderTemporaryNames.json";

// What the file holds; nothing when it is missing, unreadable or not a store of hidings.
TemporaryNameHidings load(const std::filesystem::path& file);
// Replaces the file with `hidings` (mode 0600); the folder must exist.
Status save(const std::filesystem::path& file, const TemporaryNameHidings& hidings);

}  // namespace temporarynamehidings

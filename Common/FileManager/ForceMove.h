// The forced move: puts an item at a destination whatever is there now, replacing it in one rename so
// that the destination is never missing and never lost when the move fails.
#pragma once

#include <filesystem>

#include "Platform/Error.h"

// Creates the destination's parent folder when missing (with intermediate folders; a failure ends the
// operation with that error), then renames the source over the destination. A file, a link or an empty
// folder at the destination is replaced by the rename itself. A folder with contents (or an item of
// another kind than a folder source can replace) is exchanged with the source atomically and then
// removed from the source path; should that removal fail, the move has still happened and succeeds,
// and the old item stays at the source path.
// On failure the destination is as it was. Errors are POSIX errors. Thread-safe.
[[nodiscard]] Status forceMoveItemAtPath(const std::filesystem::path& source,
                                         const std::filesystem::path& destination);

// Atomic replacement of a file's contents: the bytes go to a temporary file in the same folder, which is
// flushed to disk and then renamed over the destination, so readers see the old or the new file, never a
// part of one. After the rename the folder itself is flushed so that the new name survives a crash.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "Platform/Error.h"

// Writes `bytes` to `path` atomically with permissions `mode` (0600 unless told otherwise; the process's
// umask does not apply). The destination's folder must exist. On failure the destination is unchanged,
// no temporary file is left behind, and the error is a POSIX error naming the failed step in its user
// info ("operation") and the path ("path").
// Thread-safe: independent calls may run at once, also on the same path (the last rename wins).
[[nodiscard]] Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                         mode_t mode = 0600);

// Reads the whole file. Errors are POSIX errors with "path" in their user info.
[[nodiscard]] Expected<std::string> readWholeFile(const std::filesystem::path& path);

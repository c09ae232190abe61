// A daemon killed without unmounting leaves its FUSE mount behind ("Transport endpoint is not connected")
// until it is unmounted. Before mounting, the daemon looks its own mount path up in the mount table and,
// only when a FUSE file system is mounted exactly there, unmounts it with fusermount3. Nothing else is
// touched: not other mounts, not the cache.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Error.h"

// Stateless. Thread-safe: all methods.
class StaleMountRepair {
public:
    // The file-system type of the mount at exactly `mountPath` in the mount table text (the format of
    // /proc/self/mountinfo, with its octal escapes); none when nothing is mounted there.
    static std::optional<std::string> mountTypeAt(const std::string& mountInfo, const std::filesystem::path& mountPath);
    // Reads /proc/self/mountinfo.
    static std::optional<std::string> mountTypeAt(const std::filesystem::path& mountPath);
    // When a FUSE mount ("fuse" or "fuse.*") is at `mountPath`, unmounts it ("fusermount3 -u", then a lazy
    // "-uz" when the first is refused). Success when nothing of ours is mounted there afterwards; an error
    // when another kind of file system is mounted there (left alone) or the unmount failed.
    [[nodiscard]] static Status repair(const std::filesystem::path& mountPath);
};

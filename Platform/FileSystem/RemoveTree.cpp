#include "Platform/FileSystem/RemoveTree.h"

namespace fs = std::filesystem;

std::error_code removeTree(const fs::path& path)
{
    // Each pass removes at least the entries before the one that vanished, so a few passes end any
    // tree that others only shrink; one that keeps failing on vanished entries is reported.
    constexpr int kPasses = 16;
    std::error_code error;
    for (int pass = 0; pass < kPasses; ++pass) {
        error.clear();
        fs::remove_all(path, error);
        if (error != std::errc::no_such_file_or_directory)  // removed, or failed for another reason
            return error;
        std::error_code look;
        if (!fs::exists(fs::symlink_status(path, look)) && !look)
            return {};
    }
    return error;
}

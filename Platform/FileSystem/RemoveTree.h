// Removal of an item and everything under it, while other threads may remove parts of it too.
#pragma once

#include <filesystem>
#include <system_error>

// Removes `path` and, for a folder, all it holds; a missing path is no error. Entries that another
// thread or process removes meanwhile are not errors either: std::filesystem::remove_all gives up
// at the first entry that vanished under it, leaving the rest of the tree behind. Returns the first
// other error (a permission, a busy mount); the tree is then partly removed. Inline, so that code
// which links nothing of the platform layer (the tests' temporary folders) removes trees the same way.
inline std::error_code removeTree(const std::filesystem::path& path)
{
    // Each pass removes at least the entries before the one that vanished, so a few passes end any
    // tree that others only shrink; one that keeps failing on vanished entries is reported.
    constexpr int kPasses = 16;
    std::error_code error;
    for (int pass = 0; pass < kPasses; ++pass) {
        error.clear();
        std::filesystem::remove_all(path, error);
        if (error != std::errc::no_such_file_or_directory)  // removed, or failed for another reason
            return error;
        std::error_code look;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, look)) && !look)
            return {};
    }
    return error;
}

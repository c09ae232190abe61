// Walks of a folder that a running process changes (a daemon's or an application's data folder): the
// entries below it, walked again from the start when one vanishes under the walk. A plain walk throws
// there, or stops half way, when the process removes a file or a folder as it is passed.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

// Every entry below `root` (files, folders, links) in the walk's order; none when `root` is missing. A walk
// that fails starts again, a few times at most; the last walk's finds are returned then.
inline std::vector<std::filesystem::directory_entry> entriesBelow(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    constexpr int kWalks = 10;
    std::vector<fs::directory_entry> entries;
    for (int walk = 0; walk < kWalks; ++walk) {
        entries.clear();
        std::error_code code;
        fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, code);
        for (const fs::recursive_directory_iterator end; !code && entry != end; entry.increment(code))
            entries.push_back(*entry);
        if (!code)
            return entries;
        std::error_code look;
        if (!fs::exists(root, look))
            return {};
    }
    return entries;
}

// The regular files below `root`, as entriesBelow walks them.
inline std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : entriesBelow(root)) {
        std::error_code code;
        if (entry.is_regular_file(code))
            files.push_back(entry.path());
    }
    return files;
}

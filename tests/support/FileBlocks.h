// What a file holds on the disk, for tests of copies that reserve their blocks ahead.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

// Whether the file holds no more blocks than its bytes need (none reserved past its end).
inline bool holdsOnlyItsBytes(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    const auto block = static_cast<std::int64_t>(std::max<blksize_t>(st.st_blksize, 512));
    return static_cast<std::int64_t>(st.st_blocks) * 512 <= (st.st_size + block - 1) / block * block;
}

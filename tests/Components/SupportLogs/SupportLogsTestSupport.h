// Helpers shared by the support-log tests: a temporary folder, file writing and reading the entries of a
// zip archive.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include "tests/support/TemporaryFolder.h"

namespace supportlogs_test {

inline void writeFile(const std::filesystem::path& path, const std::string& content = "x")
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The entry names of a zip file, or of zip bytes.
inline std::set<std::string> zipEntries(const std::filesystem::path& archive)
{
    std::set<std::string> names;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.insert(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
    zip_discard(zip);
    return names;
}

inline std::set<std::string> zipEntriesOfBytes(const std::string& bytes, const std::filesystem::path& scratch)
{
    std::ofstream(scratch, std::ios::binary) << bytes;
    return zipEntries(scratch);
}

}  // namespace supportlogs_test

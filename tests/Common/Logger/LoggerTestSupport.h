// Helpers shared by the logger tests: file reading and zip listing; the folder and waiting helpers come
// from tests/support.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <zip.h>
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

// A file that cannot be opened reads as "", the same as an empty one. Binary mode hands back the
// bytes as stored.
inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed when this statement ends and the text
    // can be read back at once. Earlier content is replaced.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::vector<std::string> readLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    // A final newline adds no empty line: "a\nb" and "a\nb\n" both give two lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// (entry name, content) of every entry.
inline std::vector<std::pair<std::string, std::string>> zipEntries(const std::filesystem::path& path)
{
    std::vector<std::pair<std::string, std::string>> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives the same empty list as one without entries.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string content(stat.size, '\0');
        if (zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
        // The name belongs to the archive, so it is copied into a string before zip_close.
        entries.emplace_back(stat.name, content);
    }
    zip_close(archive);
    return entries;
}


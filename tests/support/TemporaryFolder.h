// A fresh folder for one test, removed with everything in it when the test ends, also when it fails.
// It lives under /tmp with a short name, so Unix-socket paths inside it stay within their length limit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

#include "Platform/FileSystem/RemoveTree.h"

// Not thread-safe; one owner.
class TemporaryFolder {
public:
    // prefix: the start of the folder's name ("/tmp/<prefix>-XXXXXX").
    explicit TemporaryFolder(const std::string& prefix = "orvane-test")
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();  // nothing a test could do without its folder
        m_path = pattern;
    }
    ~TemporaryFolder()
    {
        // A daemon that is still ending may make or remove files in it meanwhile.
        (void)removeTree(m_path);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

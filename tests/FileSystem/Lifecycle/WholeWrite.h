// A file written through the mount as a program writes one: created or emptied, its bytes in one write(2),
// then closed, so that each call's own answer shows.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace daemonprocess {

// False (errno telling why) when the open, the write or the close fails or the write was short.
inline bool writeWhole(const std::filesystem::path& path, const std::string& contents)
{
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    return ::close(fd) == 0 && written;
}

}  // namespace daemonprocess
